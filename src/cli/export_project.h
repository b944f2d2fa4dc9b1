#pragma once

#include "project/project_reader.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// fervandix-cli export: the customer documents of a project written into a folder.
namespace fervandix::cli {

// One file to write: its name in the output folder and its content.
struct ExportFile {
    std::string name;
    std::string bytes;
};

// Every document of a checked project, in writing order (calculation table, pipe specification,
// questionnaires, roof specification), or the Russian error lines why there are none. Nothing
// is written here.
// `left_out` says which pipe segments the calculation table and the "Спецификация" workbook leave
// out and why, one Russian line each; the export still succeeds.
// `warnings` holds the consistency warnings of the roof segments, for standard error.
// `cancelled` is set when `progress` asked to stop; nothing is kept then.
struct ProjectExport {
    std::vector<ExportFile> files;
    std::vector<std::string> errors;
    std::vector<std::string> left_out;
    std::vector<std::string> warnings;
    bool cancelled = false;
};
// Told before each document is built: how many are built, of how many, and the name of the next.
// Returning false stops the building.
using DocumentProgress =
    std::function<bool(std::size_t done, std::size_t total, const std::string& next)>;
ProjectExport build_project_documents(const project::Project& project,
                                      const std::filesystem::path& assets_dir,
                                      const std::filesystem::path& temp_dir,
                                      const DocumentProgress& progress = {});

// Builds the documents of the project text and writes them into `out_dir` (made when missing),
// each file replaced atomically; prints every written path on its own line to `out`, and the
// errors, or once written the segments the documents leave out, to `err`. Returns the exit
// status.
int export_project_text(std::string_view text, const std::filesystem::path& out_dir,
                        std::ostream& out, std::ostream& err, bool progress = false);

} // namespace fervandix::cli
