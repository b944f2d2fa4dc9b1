#pragma once

#include <string>
#include <string_view>
#include <vector>

// File names of the exports. The save dialogs propose the same safe names that are written when a
// folder is given instead (the command-line export and the all-questionnaires export).
namespace fervandix::documents {

inline constexpr std::string_view XLSX = ".xlsx";
inline constexpr std::string_view DOCX = ".docx";
inline constexpr std::string_view PDF = ".pdf";

// The longest file name the usual file systems take: 255 bytes (ext4 and most others count
// UTF-8 bytes, NTFS counts 255 UTF-16 units; a name within 255 UTF-8 bytes fits both).
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// `stem` + `tag` + `extension` as one file name within MAX_FILE_NAME_BYTES. When it is longer,
// `stem` is cut at a character boundary (trailing spaces dropped) and "…" marks the cut; `tag`
// and `extension` are kept whole. An empty `tag` on a name that fits returns it unchanged.
std::string fit_file_name(std::string_view stem, std::string_view extension,
                          std::string_view tag = {});

// `name` with every character that cannot stand in a file name on Windows (< > : " / \ | ? *)
// and every control character replaced by "_", so a segment name never leads into another
// folder.
std::string safe_name(std::string_view name);

// The names of the first eight segments joined by ",", followed by ",…" when there are more.
std::string name_list(const std::vector<std::string>& names);

// `path` with `extension` appended unless it already ends with it, compared case-insensitively.
// A file name that the extension would carry past MAX_FILE_NAME_BYTES is shortened as
// fit_file_name() does.
std::string with_extension(std::string path, std::string_view extension);

// Every name below is fitted to MAX_FILE_NAME_BYTES with fit_file_name().
//
// The prefixed names around a name taken as it is; only the whole-project workbooks and a
// specification of several segments propose these (their names hold no segment name).
std::string suggested_ttr_name(std::string_view name);
std::string suggested_ttr_all_name();
std::string suggested_spec_name(const std::vector<std::string>& names);
std::string suggested_questionnaire_name(std::string_view name);

// Names proposed by the save dialogs and used in a given folder; every segment name goes
// through safe_name().
std::string ttr_file_name(std::string_view name);
std::string ttr_all_file_name(const std::vector<std::string>& names);
std::string spec_file_name(const std::vector<std::string>& names);
std::string questionnaire_file_name(std::string_view name);
// questionnaire_file_name() of each segment, distinct within one folder: names that only the cut
// made equal (compared case-insensitively) get " (2)", " (3)"… after the cut. Names that are
// equal before any cut stay equal, for the caller to refuse.
std::vector<std::string> questionnaire_file_names(const std::vector<std::string>& names);
// The report of a project shown as `project_name`.
std::string report_file_name(std::string_view project_name);
// The cabinet's circuit schedule of a project with these segments (pipes, then roofs).
std::string schedule_file_name(const std::vector<std::string>& names);
// The command-line tool writes both specifications into one folder; the roof one is told apart.
std::string roof_spec_cli_file_name(const std::vector<std::string>& names);

} // namespace fervandix::documents
