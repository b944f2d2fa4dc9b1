#include "project/project_file.h"

#include "documents/export_common.h"
#include "ooxml/file_io.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace fervandix::project {

namespace {

std::string quoted(const std::string& path) {
    return "«" + path + "»";
}

ProjectReading refused(const std::string& path, std::string message) {
    ProjectReading out;
    out.errors.push_back(quoted(path) + ": " + std::move(message));
    return out;
}

} // namespace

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
