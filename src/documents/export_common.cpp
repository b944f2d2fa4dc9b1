/*
 * Serves the document exports with error wording, template lookup, workbook opening, saving and
 * rounding. Errors from the package and file layers end up as a Russian text, or as a Failure that
 * also says whether the target was locked. Opening goes from template_candidates() through
 * find_template() to open_template_or_blank(), which falls back to a blank workbook. Nothing here
 * keeps state between calls, and problems come back as values in Built or an optional Failure.
 */
#include "documents/export_common.h"

#include "utils/number_format.h"
#include "utils/resource_utils.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace fervandix::documents {

namespace fs = std::filesystem;

namespace {

// substr() clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Picks the Russian text by matching fragments of the English message, and the first test that
// matches wins. The fragments are tied to the wording of the ooxml layer: a message reworded there
// drops through to the last return.
std::string russian_message(std::string_view message) {
    // Opening a file wraps the package's reason in the file's name.
    if (starts_with(message, "\"")) {
        // For "a.xlsx": is damaged, the closing quote is at index 7, so six characters from index
        // 1 give the name and the reason starts at index 10. The reason is then translated by the
        // same function, which also unwraps a second quoted name.
        const auto end = message.find("\": ");
        if (end != std::string_view::npos)
            return "«" + std::string(message.substr(1, end - 1)) +
                   "»: " + russian_message(message.substr(end + 3));
    }
    // These all mean that the package or its XML cannot be used, so they share one text. "invalid
    // " counts only at the start; elsewhere in a message the word does not select this text.
    if (contains(message, "zip archive") || contains(message, "read the archive") ||
        contains(message, "archive has no entry") || contains(message, "is damaged") ||
        contains(message, "shorter than its recorded size") || contains(message, "malformed XML") ||
        contains(message, "not a workbook") || contains(message, "not a document") ||
        contains(message, "has no body") || contains(message, "no main part") ||
        contains(message, "has no root element") || contains(message, "declares a DTD") ||
        contains(message, "is not a worksheet") || contains(message, "has no sheets") ||
        contains(message, "has no part in the package") || contains(message, "appears twice") ||
        starts_with(message, "invalid "))
        return "файл повреждён или не является документом нужного вида";
    if (starts_with(message, "cell text is not valid UTF-8"))
        return "текст ячейки содержит недопустимые символы";
    if (starts_with(message, "cell text is longer than"))
        return "текст ячейки длиннее 32 767 знаков";
    if (starts_with(message, "paragraph text"))
        return "текст абзаца содержит недопустимые символы";
    if (contains(message, "NaN or infinity"))
        return "в ячейку нельзя записать бесконечное или неопределённое число";
    if (contains(message, "out of memory"))
        return "недостаточно памяти";
    if (contains(message, "too large"))
        return "документ слишком велик";
    if (starts_with(message, "cannot write the archive") ||
        starts_with(message, "cannot compress") || starts_with(message, "cannot read back"))
        return "не удалось упаковать документ";
    // Both conditions are needed, because the cell text messages above begin with "cell " too.
    if (starts_with(message, "cell ") && contains(message, "outside"))
        return "ячейка вне листа";
    // An unrecognised message keeps its English text in brackets, so the detail is not lost.
    return "внутренняя ошибка (" + std::string(message) + ")";
}

} // namespace

// Chooses the same words as failure_from() but returns the text alone, without the locked flag.
std::string russian_reason(const ooxml::Error& error) {
    if (error.file)
        return fileio::message(*error.file);
    return russian_message(error.message);
}

// Handing a file error to the other overload keeps its locked flag; a reason from the package
// itself is never marked as locked.
Failure failure_from(const ooxml::Error& error) {
    if (error.file)
        return failure_from(*error.file);
    return Failure{russian_message(error.message), false};
}

Failure failure_from(const fileio::Error& error) {
    return Failure{fileio::message(error), error.kind == fileio::ErrorKind::Locked};
}

// The order is the priority used by find_template(). Each name is given with a hyphen and again
// with an en dash, since the two are different file names. The views point at string literals, so
// they outlive the returned vector.
std::vector<std::string_view> template_candidates(TemplateKind kind) {
    switch (kind) {
    case TemplateKind::CalculationTable:
        return {"ТТР - шаблон.xlsx", "ТТР – шаблон.xlsx", "ТТР - Участок 1.xlsx",
                "ТТР – Участок 1.xlsx"};
    case TemplateKind::PipeSpecification:
        return {"Спецификация - Участок 1.xlsx", "Спецификация – Участок 1.xlsx"};
    case TemplateKind::RoofSpecification:
        return {"Спецификация-кровля - Участок 1.xlsx", "Спецификация-кровля – Участок 1.xlsx"};
    case TemplateKind::Questionnaire:
        return {"Опросный лист - шаблон.docx", "Опросный лист – шаблон.docx",
                "Опросный лист - Участок 1.docx", "Опросный лист – Участок 1.docx"};
    }
    // Reached only by a value outside the enumerators; the empty list makes find_template() return
    // nothing.
    return {};
}

fs::path default_assets_dir() {
    return utils::resource_path("assets");
}

std::optional<fs::path> find_template(TemplateKind kind, const fs::path& assets_dir) {
    for (std::string_view name : template_candidates(kind)) {
        const fs::path candidate = assets_dir / fileio::path_from_utf8(name);
        // The error_code overload reports a failed query without throwing, so such a candidate is
        // passed over and the next one is tried.
        std::error_code ec;
        if (fs::exists(candidate, ec) && !ec)
            return candidate;
    }
    return std::nullopt;
}

Built<ooxml::Workbook> open_template_or_blank(TemplateKind kind, const fs::path& assets_dir,
                                              std::string_view blank_title) {
    Built<ooxml::Workbook> out;
    // Only the first existing candidate is opened. If that fails, its error is not reported and
    // control falls through to the blank workbook.
    if (const auto path = find_template(kind, assets_dir)) {
        auto opened = ooxml::Workbook::open_file(fileio::path_to_utf8(*path));
        if (opened.ok()) {
            out.document.emplace(std::move(opened).value());
            return out;
        }
    }
    auto blank = ooxml::Workbook::blank(blank_title);
    if (!blank.ok()) {
        out.failure = failure_from(blank.error());
        return out;
    }
    out.document.emplace(std::move(blank).value());
    return out;
}

// An empty optional means success here, so a caller testing the result as a condition enters the
// failure branch.
std::optional<Failure> save_workbook(ooxml::Workbook& workbook, const std::string& path) {
    const ooxml::Status saved = workbook.save_to_file(path);
    if (!saved.ok())
        return failure_from(saved.error());
    return std::nullopt;
}

std::optional<Failure> save_document(ooxml::Document& document, const std::string& path) {
    const ooxml::Status saved = document.save_to_file(path);
    if (!saved.ok())
        return failure_from(saved.error());
    return std::nullopt;
}

// Rounds through decimal text because scaling by a power of ten rounds by itself: 0.15 is stored
// slightly below 0.15, yet 0.15 * 10 gives exactly 1.5, a tie the value never had.
double round_to(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const std::string text = numfmt::fixed(value, decimals);
    // Starts as the input because from_chars leaves its target untouched when it cannot parse, so
    // the unrounded value is returned then.
    double out = value;
    // from_chars reads a point whatever the process locale says.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

} // namespace fervandix::documents
