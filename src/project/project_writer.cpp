#include "project/project_writer.h"

#include "models/input_fields.h"
#include "project/json_writer.h"

#include <cmath>
#include <cstdint>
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
Json record_json(const R& rec, const std::array<InputField<R>, N>& fields, Counts counts,
                 const R& start) {
    Json obj = Json::object();
    for (const InputField<R>& f : fields) {
        std::visit(
            [&](auto ptr) {
                using T = std::remove_cvref_t<decltype(rec.*ptr)>;
                const T& v = rec.*ptr;
                if (f.optional && v == start.*ptr) {
                    return;
                }
                if constexpr (std::is_same_v<T, double>) {
                    // Counts held as reals read back from integers; anything else stays a real
                    // so that the reader's range check has the last word.
                    if (counts == Counts::AsIntegers && f.kind == FieldKind::Whole &&
                        std::floor(v) == v && std::abs(v) < 1e15) {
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
Json list_json(const std::vector<R>& records, const std::array<InputField<R>, N>& fields,
               const R& start) {
    Json list = Json::array();
    for (const R& rec : records) {
        list.push_back(record_json(rec, fields, Counts::AsIntegers, start));
    }
    return list;
}

} // namespace

Json pipe_json(const models::Segment& segment, Counts counts) {
    return record_json(segment, models::PIPE_FIELDS, counts, models::default_segment());
}

std::string project_to_text(const Project& project) {
    Json doc = Json::object();
    doc["format"] = std::string(FORMAT_NAME);
    doc["version"] = FORMAT_VERSION;
    doc["pipes"] = list_json(project.pipes, models::PIPE_FIELDS, models::default_segment());
    // No roof field is optional; the start record is only there for the signature.
    doc["roofs"] = list_json(project.roofs, models::ROOF_FIELDS, models::default_roof(false));
    return write_json(doc, 2) + "\n";
}

} // namespace fervandix::project
