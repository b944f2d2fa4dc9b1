#pragma once

#include "report/report_content.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// fervandix-cli report: the calculation report of a project written as a PDF.
namespace fervandix::cli {

// The form asked for: full, summary, or the pages of the segments named (pipes and roofs alike;
// a name both lists hold gives both).
struct ReportRequest {
    report::ReportForm form = report::ReportForm::Full;
    std::vector<std::string> segments; // Selected: the names, as given
};

// Checks the project text as calc does and writes its report to `pdf_path`, replacing a file of
// that name only once the report is complete; prints the written path to `out`, the errors to
// `err`. `source` is the project file as given ("-" for standard input); its name titles the
// report. A segment that cannot be solved does not refuse the project: the report says why.
// Starts the offscreen platform when the process has no application object yet, so it runs
// without a display. A name of `request` that no segment has refuses the run before anything is
// written. Returns the exit status.
int report_project_text(std::string_view text, const std::string& source,
                        const std::string& pdf_path, std::ostream& out, std::ostream& err,
                        const ReportRequest& request = {}, bool progress = false);

} // namespace fervandix::cli
