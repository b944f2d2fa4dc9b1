#pragma once

#include "fileio/file_io.h"
#include "ooxml/document.h"
#include "ooxml/result.h"
#include "ooxml/workbook.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the four document exports share: how a build ends when it cannot go on, the templates
// among the shipped assets, opening a template or the blank fallback, and saving. Every text in
// here is meant for the user and is Russian.
namespace fervandix::documents {

// A message box the export shows: title and text.
struct Warning {
    std::string title;
    std::string text;

    bool operator==(const Warning&) const = default;
};

// Why a document could not be made or saved. `locked` marks a target held by another program,
// which the user is told about in its own words; every other reason is in `reason`.
struct Failure {
    std::string reason;
    bool locked = false;

    bool operator==(const Failure&) const = default;
};

// The outcome of filling a document: the document, or the warning or failure that ended the
// export before anything was saved. `notices` are shown on the way and do not stop it.
template <class Doc> struct Built {
    std::optional<Doc> document;
    std::optional<Warning> refusal;
    std::optional<Failure> failure;
    std::vector<Warning> notices;

    bool ok() const { return document.has_value(); }
};

// The OOXML layer's reasons are English; this is the one place that says them in Russian. A file
// that could not be read or written is told in the file layer's words.
std::string russian_reason(const ooxml::Error& error);
Failure failure_from(const ooxml::Error& error);
Failure failure_from(const fileio::Error& error);

enum class TemplateKind { CalculationTable, PipeSpecification, RoofSpecification, Questionnaire };

// File names tried under the assets folder, first existing wins.
std::vector<std::string_view> template_candidates(TemplateKind kind);

// The "assets" folder of the program's resource root.
std::filesystem::path default_assets_dir();

// The first existing candidate of `kind` under `assets_dir`, or nothing.
std::optional<std::filesystem::path> find_template(TemplateKind kind,
                                                   const std::filesystem::path& assets_dir);

// Title of the only sheet of the blank workbook made when a template is missing or unreadable.
inline constexpr std::string_view BLANK_TTR_SHEET = "ТТР";
inline constexpr std::string_view BLANK_SPEC_SHEET = "Спецификация";

// The template of `kind` opened, or a new workbook whose only sheet is `blank_title` when there
// is none or it does not open. Fails only when not even the blank workbook can be made.
Built<ooxml::Workbook> open_template_or_blank(TemplateKind kind,
                                              const std::filesystem::path& assets_dir,
                                              std::string_view blank_title);

// Saves into `path` (UTF-8) atomically; nothing on success.
std::optional<Failure> save_workbook(ooxml::Workbook& workbook, const std::string& path);
std::optional<Failure> save_document(ooxml::Document& document, const std::string& path);

// `value` rounded to `decimals` places the way the documents show it: the exact binary value,
// ties to even (5.25 -> 5.2 at one place). NaN and infinity pass through.
double round_to(double value, int decimals);

} // namespace fervandix::documents
