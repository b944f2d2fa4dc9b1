/*
 * Builds the file names of the exports by cleaning the segment names, adding a Russian prefix and
 * fitting the result into the byte limit. The suggested_ functions take a name as it is, while the
 * _file_name functions pass it through safe_name() first. Cleaning comes before fitting, so the
 * length is measured on the bytes that are really used. Only questionnaire_file_names() compares
 * names with each other, to number those that the cut made equal.
 */
#include "documents/file_names.h"

#include "utils/text_utils.h"

#include <set>

namespace fervandix::documents {

namespace {

constexpr std::size_t LISTED_NAMES = 8;
// Takes three bytes in UTF-8, which fit_file_name() counts against the limit.
constexpr std::string_view CUT_MARK = "…";

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits identify them.
bool continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string fitted(const std::string& stem, std::string_view extension) {
    return fit_file_name(stem, extension);
}

std::vector<std::string> safe_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names)
        out.push_back(safe_name(name));
    return out;
}

} // namespace

// Works byte by byte and never makes the name longer: a C1 control's two bytes become one "_".
// Bytes of other multi-byte characters match no case below and are copied, so Cyrillic text stays
// intact.
std::string safe_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes of Cyrillic letters are negative and would pass for control
        // characters in the comparison with 0x20 below.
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

std::string fit_file_name(std::string_view stem, std::string_view extension, std::string_view tag) {
    if (tag.empty() && stem.size() + extension.size() <= MAX_FILE_NAME_BYTES)
        return std::string(stem) + std::string(extension);
    // A 300-byte stem with ".xlsx" and no tag keeps 255 - (5 + 0 + 3) = 247 bytes at most. With
    // the tag " (2)" it keeps 243.
    const std::size_t kept = extension.size() + tag.size() + CUT_MARK.size();
    // The comparison guards the unsigned subtraction, which would wrap to a huge number if
    // extension, tag and mark filled the limit by themselves.
    std::size_t cut = kept < MAX_FILE_NAME_BYTES ? MAX_FILE_NAME_BYTES - kept : 0;
    // The clamp also keeps stem[cut] in the other branch within the text.
    if (cut >= stem.size()) {
        cut = stem.size();
    } else {
        // Never end inside a multi-byte character.
        while (cut > 0 && continuation_byte(stem[cut]))
            --cut;
    }
    while (cut > 0 && stem[cut - 1] == ' ')
        --cut;
    std::string out(stem.substr(0, cut));
    if (cut < stem.size())
        out += CUT_MARK;
    out += tag;
    out += extension;
    return out;
}

std::string name_list(const std::vector<std::string>& names) {
    std::string out;
    // An empty list gives an empty string; a ninth name is not shown but turns into the closing
    // ",…".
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
    // The length test must come first: for a path shorter than the extension the offset in
    // compare() would wrap and throw.
    if (lowered.size() < ext.size() ||
        lowered.compare(lowered.size() - ext.size(), ext.size(), ext) != 0) {
        // Only the last path component is fitted, as the limit applies to a file name and not to
        // its folders. In C:\out\plan the name starts at index 7. Both separators are recognised.
        const std::size_t slash = path.find_last_of("/\\");
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        path =
            path.substr(0, start) + fit_file_name(std::string_view(path).substr(start), extension);
    }
    return path;
}

std::string suggested_ttr_name(std::string_view name) {
    return fitted("ТТР – " + std::string(name), XLSX);
}

std::string suggested_ttr_all_name() {
    return "ТТР – (несколько участков).xlsx";
}

std::string suggested_spec_name(const std::vector<std::string>& names) {
    if (names.size() == 1)
        return fitted("Спецификация – " + names.front(), XLSX);
    return "Спецификация (несколько участков).xlsx";
}

std::string suggested_questionnaire_name(std::string_view name) {
    return fitted("Опросный лист – " + std::string(name), DOCX);
}

std::string ttr_file_name(std::string_view name) {
    return suggested_ttr_name(safe_name(name));
}

std::string ttr_all_file_name(const std::vector<std::string>& names) {
    return fitted("ТТР – " + name_list(safe_names(names)), XLSX);
}

std::string spec_file_name(const std::vector<std::string>& names) {
    return fitted("Спецификация – " + name_list(safe_names(names)), XLSX);
}

std::string questionnaire_file_name(std::string_view name) {
    return suggested_questionnaire_name(safe_name(name));
}

// Tells two kinds of equal names apart. Segments whose whole names match skip the numbering, while
// different names that became equal through the cut are numbered. Both sets hold lowered text, so
// names differing only in case count as equal.
std::vector<std::string> questionnaire_file_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    // Whole names already given out and the file names taken, both lowered.
    std::set<std::string> whole_names;
    std::set<std::string> taken;
    for (const auto& name : names) {
        const std::string stem = "Опросный лист – " + safe_name(name);
        const std::string whole = text::to_lower(stem);
        if (whole_names.count(whole) != 0) {
            out.push_back(fit_file_name(stem, DOCX));
            continue;
        }
        std::string file = fit_file_name(stem, DOCX);
        // The sizes differ exactly when the stem was cut, so a name that fits whole is never
        // numbered.
        if (file.size() != stem.size() + DOCX.size()) {
            // If two 300-byte stems share their first 247 bytes, the second one is cut again at
            // 243 bytes or less and gets " (2)". A third tries " (2)", finds it taken and gets "
            // (3)".
            for (int k = 2; taken.count(text::to_lower(file)) != 0; ++k)
                file = fit_file_name(stem, DOCX, " (" + std::to_string(k) + ")");
        }
        taken.insert(text::to_lower(file));
        whole_names.insert(whole);
        out.push_back(std::move(file));
    }
    return out;
}

std::string report_file_name(std::string_view project_name) {
    // The prefix is cleaned together with the project name, but it holds no character that
    // safe_name() replaces.
    return fitted(safe_name("Отчёт – " + std::string(project_name)), PDF);
}

std::string schedule_file_name(const std::vector<std::string>& names) {
    return fitted("Щит – " + name_list(safe_names(names)), XLSX);
}

std::string roof_spec_cli_file_name(const std::vector<std::string>& names) {
    return fitted("Спецификация-кровля – " + name_list(safe_names(names)), XLSX);
}

} // namespace fervandix::documents
