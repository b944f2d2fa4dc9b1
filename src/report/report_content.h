#pragma once

#include "models/calc_trace.h"
#include "models/data_models.h"
#include "models/project_calculation.h"
#include "models/roof_models.h"
#include "project/project_reader.h"
#include "report/power_curve.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

// What the calculation report says, block by block, before anything is put on a page: the title
// block, the summary, the table of all segments and one part per segment. Every figure comes from
// the calculation's own results and is written with the helpers the windows use.
namespace fervandix::report {

enum class TextStyle { Title, Heading, Subheading, Body, Step, Failure };

struct Paragraph {
    QString text;
    TextStyle style = TextStyle::Body;
};

struct Table {
    std::vector<double> widths; // shares of the text width, one per column
    QStringList header;         // repeated on every page the table runs onto; may be empty
    std::vector<QStringList> rows;
    std::vector<bool> numeric;     // right-aligned columns
    bool pairs = false;            // label / value pairs: the label columns are shaded
    bool total_last = false;       // the last row holds totals
    std::vector<bool> failed_rows; // rows of segments that could not be solved
};

struct Chart {
    PowerChart chart;
};

struct NewPage {};

using Block = std::variant<Paragraph, Table, Chart, NewPage>;

// The project's own particulars for the title block.
struct ReportInfo {
    QString project_name; // the file's name without extension, or "Без названия"
    QString file;         // the project file as the user knows it; empty before the first save
    QDate date;
};

// What the reader asked for: every segment's own pages, none (the summary and the table of all
// segments suffice for the order), or those of a few segments with the summary of the whole
// project.
enum class ReportForm { Full, Summary, Selected };

struct ReportScope {
    ReportForm form = ReportForm::Full;
    // Selected: the indices of the pipes and of the roofs whose pages are included; an index
    // past the end of its list is left out.
    std::vector<std::size_t> pipes;
    std::vector<std::size_t> roofs;
};

// A segment with pages of its own: the list it is in and its index there.
struct SegmentPart {
    QString name;
    bool pipe = true;
    std::size_t index = 0;
};

// The title block, the summary, the circuits and the table of all segments as blocks; the
// segments' own parts are only named here and made one at a time by segment_blocks, so that a
// report of thousands of segments never holds all their pages at once.
struct ReportContent {
    QString title; // document title for the file's properties
    std::vector<Block> blocks;
    std::vector<SegmentPart> segments; // in report order: pipes, then roofs
};

// The report prints the results it is given and calculates nothing: `calculated` holds one
// entry per segment of `project`, with the steps of each calculation
// (models::calculate_project(pipes, roofs, true)).
ReportContent build_report_content(const project::Project& project,
                                   const models::ProjectCalculation& calculated,
                                   const ReportInfo& info, const ReportScope& scope = {});

// The part of one segment: its heading, input data, results, curve and steps. Starts on a page
// of its own.
std::vector<Block> segment_blocks(const project::Project& project,
                                  const models::ProjectCalculation& calculated,
                                  const SegmentPart& part);

// ---- The figures as the windows show them ------------------------------------------------------

// The cards of the pipe result panel, in its order, as (title, text) pairs, then "Оптимизация".
std::vector<std::pair<QString, QString>> pipe_result_texts(const models::CalcResult& result);

// The cards of the roof result panel, in its order, then "Оптимизация".
std::vector<std::pair<QString, QString>> roof_result_texts(const models::RoofResult& result);

// A step of "Как получено" as the dialog words it.
QString step_text(const trace::TraceStep& step);

} // namespace fervandix::report
