#pragma once

#include <string>
#include <string_view>
#include <vector>

// File names of the exports. The save dialogs propose the same safe names that are written when a
// folder is given instead (the command-line export and the all-questionnaires export).
namespace fervandix::documents {

inline constexpr std::string_view XLSX = ".xlsx";
inline constexpr std::string_view DOCX = ".docx";

// `name` with every character that cannot stand in a file name on Windows (< > : " / \ | ? *)
// and every control character replaced by "_", so a segment name never leads into another
// folder.
std::string safe_name(std::string_view name);

// The names of the first eight segments joined by ",", followed by ",…" when there are more.
std::string name_list(const std::vector<std::string>& names);

// `path` with `extension` appended unless it already ends with it, compared case-insensitively.
std::string with_extension(std::string path, std::string_view extension);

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
// The command-line tool writes both specifications into one folder; the roof one is told apart.
std::string roof_spec_cli_file_name(const std::vector<std::string>& names);

} // namespace fervandix::documents
