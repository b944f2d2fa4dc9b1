#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// fervandix-cli report: the calculation report of a project written as a PDF.
namespace fervandix::cli {

// Checks the project text as calc does and writes its report to `pdf_path`, replacing a file of
// that name only once the report is complete; prints the written path to `out`, the errors to
// `err`. `source` is the project file as given ("-" for standard input); its name titles the
// report. A segment that cannot be solved does not refuse the project: the report says why.
// Starts the offscreen platform when the process has no application object yet, so it runs
// without a display. Returns the exit status.
int report_project_text(std::string_view text, const std::string& source,
                        const std::string& pdf_path, std::ostream& out, std::ostream& err);

} // namespace fervandix::cli
