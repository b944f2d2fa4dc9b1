#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// fervandix-cli import LIST --out PROJECT.fervandix [--sheet NAME] [--skip-bad]
// fervandix-cli export-list PROJECT --out LIST.xlsx
namespace fervandix::cli {

// Reads a line list (xlsx or CSV) and writes its rows as the pipes of a new project file.
// Without --skip-bad any bad row refuses the whole list: every problem on `err`, nothing
// written. With it the good rows are written and the problems still listed; refused when no
// row is good. `args` start with the command's name.
int run_import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Writes the pipes of a project file as a line list workbook the import reads back.
int run_export_list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The paragraphs of --help on both commands.
std::string import_help_text();

} // namespace fervandix::cli
