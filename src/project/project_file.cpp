#include "project/project_file.h"

#include "documents/export_common.h"
#include "models/input_fields.h"
#include "ooxml/file_io.h"
#include "project/json_writer.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <variant>

namespace fervandix::project {

namespace {

using Json = nlohmann::ordered_json;
using models::FieldKind;
using models::InputField;

// One record as an object of its input fields, in the order of the field table (the record's
// own order).
template <class R, std::size_t N>
Json record_json(const R& rec, const std::array<InputField<R>, N>& fields) {
    Json obj = Json::object();
    for (const InputField<R>& f : fields) {
        std::visit(
            [&](auto ptr) {
                using T = std::remove_cvref_t<decltype(rec.*ptr)>;
                const T& v = rec.*ptr;
                if constexpr (std::is_same_v<T, double>) {
                    // Counts held as reals read back from integers; anything else stays a real
                    // so that the reader's range check has the last word.
                    if (f.kind == FieldKind::Whole && std::floor(v) == v && std::abs(v) < 1e15) {
                        obj[std::string(f.key)] = static_cast<std::int64_t>(v);
                    } else {
                        obj[std::string(f.key)] = v;
                    }
                } else {
                    obj[std::string(f.key)] = v;
                }
            },
            f.member);
    }
    return obj;
}

template <class R, std::size_t N>
Json list_json(const std::vector<R>& records, const std::array<InputField<R>, N>& fields) {
    Json list = Json::array();
    for (const R& rec : records) {
        list.push_back(record_json(rec, fields));
    }
    return list;
}

std::string quoted(const std::string& path) {
    return "«" + path + "»";
}

ProjectReading refused(const std::string& path, std::string message) {
    ProjectReading out;
    out.errors.push_back(quoted(path) + ": " + std::move(message));
    return out;
}

} // namespace

std::string project_to_text(const Project& project) {
    Json doc = Json::object();
    doc["format"] = std::string(FORMAT_NAME);
    doc["version"] = FORMAT_VERSION;
    doc["pipes"] = list_json(project.pipes, models::PIPE_FIELDS);
    doc["roofs"] = list_json(project.roofs, models::ROOF_FIELDS);
    return write_json(doc, 2) + "\n";
}

ProjectReading open_project_file(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path fs_path = documents::path_from_utf8(path);
    const std::uintmax_t size = std::filesystem::file_size(fs_path, ec);
    // A size that cannot be told (a missing file, a folder) is left to the reading below,
    // which names the reason.
    if (!ec && size > MAX_FILE_SIZE) {
        return refused(path, "файл больше " + std::to_string(MAX_FILE_SIZE / (1024 * 1024)) +
                                 " МиБ, проект не открыт");
    }
    auto bytes = ooxml::read_file(path);
    if (!bytes.ok()) {
        ProjectReading out;
        out.errors.push_back(documents::russian_reason(bytes.error()));
        return out;
    }
    // The file may have grown between the two looks.
    if (bytes.value().size() > MAX_FILE_SIZE) {
        return refused(path, "файл больше " + std::to_string(MAX_FILE_SIZE / (1024 * 1024)) +
                                 " МиБ, проект не открыт");
    }
    ProjectReading reading = read_project_text(bytes.value());
    for (std::string& line : reading.errors) {
        line = quoted(path) + ": " + line;
    }
    return reading;
}

ooxml::Status save_project_file(const std::string& path, const Project& project) {
    const std::string text = project_to_text(project);
    // What is saved must open again: the same checks as opening, before the old file is touched.
    const ProjectReading check = read_project_text(text);
    if (!check.errors.empty()) {
        return ooxml::Error{"проект не записан: " + check.errors.front(), ooxml::ErrorKind::Other};
    }
    const ooxml::Status written = ooxml::write_file_atomic(path, text);
    if (!written.ok()) {
        return ooxml::Error{documents::russian_reason(written.error()), written.error().kind};
    }
    return {};
}

} // namespace fervandix::project
