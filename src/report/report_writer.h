#pragma once

#include "project/project_reader.h"
#include "report/report_content.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

// Writing the calculation report of a project as a PDF: the one path the windows and the
// command-line tool share.
namespace fervandix::report {

struct ReportOptions {
    std::filesystem::path fonts_dir; // empty: the fonts shipped beside the program
    std::filesystem::path logo;      // empty: the shipped logo; a missing logo leaves it out
    ReportScope scope;               // the form: full, summary or the selected segments
    // Told after each page is placed: while the pages are only counted, `pages` is 0; while
    // they are painted, `page` of `pages`. Returning false stops the report: nothing is written
    // and the target keeps what it held.
    std::function<bool(int page, int pages)> progress;
};

struct ReportOutcome {
    QString error;                  // Russian, ready to show; empty on success
    int pages = 0;                  // pages written
    std::vector<int> segment_pages; // the first page (from 1) of each segment's part included
    bool cancelled = false;         // stopped through `progress`; `error` says so
    bool ok() const { return error.isEmpty(); }
};

// Writes the report of `project` with its results `calculated` (as build_report_content takes
// them) to `pdf_path` (UTF-8 path) through a temporary file that replaces the target only once
// the whole report is written. Needs a QGuiApplication.
ReportOutcome write_report(const project::Project& project,
                           const models::ProjectCalculation& calculated, const ReportInfo& info,
                           const QString& pdf_path, const ReportOptions& options = {});

} // namespace fervandix::report
