#include "documents/file_names.h"

#include "utils/text_utils.h"

namespace fervandix::documents {

namespace {

constexpr std::size_t LISTED_NAMES = 8;

std::vector<std::string> safe_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names)
        out.push_back(safe_name(name));
    return out;
}

} // namespace

std::string safe_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // C1 controls U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
        if (byte == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += '_';
                ++i;
                continue;
            }
        }
        if (byte < 0x20 || byte == 0x7F) {
            out += '_';
            continue;
        }
        switch (name[i]) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            out += '_';
            break;
        default:
            out += name[i];
        }
    }
    return out;
}

std::string name_list(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < LISTED_NAMES; ++i) {
        if (i > 0)
            out += ',';
        out += names[i];
    }
    if (names.size() > LISTED_NAMES)
        out += ",…";
    return out;
}

std::string with_extension(std::string path, std::string_view extension) {
    const std::string lowered = text::to_lower(path);
    const std::string ext = text::to_lower(extension);
    if (lowered.size() < ext.size() ||
        lowered.compare(lowered.size() - ext.size(), ext.size(), ext) != 0)
        path += extension;
    return path;
}

std::string suggested_ttr_name(std::string_view name) {
    return "ТТР – " + std::string(name) + std::string(XLSX);
}

std::string suggested_ttr_all_name() {
    return "ТТР – (несколько участков).xlsx";
}

std::string suggested_spec_name(const std::vector<std::string>& names) {
    if (names.size() == 1)
        return "Спецификация – " + names.front() + std::string(XLSX);
    return "Спецификация (несколько участков).xlsx";
}

std::string suggested_questionnaire_name(std::string_view name) {
    return "Опросный лист – " + std::string(name) + std::string(DOCX);
}

std::string ttr_file_name(std::string_view name) {
    return suggested_ttr_name(safe_name(name));
}

std::string ttr_all_file_name(const std::vector<std::string>& names) {
    return "ТТР – " + name_list(safe_names(names)) + std::string(XLSX);
}

std::string spec_file_name(const std::vector<std::string>& names) {
    return "Спецификация – " + name_list(safe_names(names)) + std::string(XLSX);
}

std::string questionnaire_file_name(std::string_view name) {
    return suggested_questionnaire_name(safe_name(name));
}

std::string roof_spec_cli_file_name(const std::vector<std::string>& names) {
    return "Спецификация-кровля – " + name_list(safe_names(names)) + std::string(XLSX);
}

} // namespace fervandix::documents
