/*
 * Builds the calculation table, one row per heating section, as texts for the screen and as cells
 * for a workbook. ttr_table_rows() makes the texts directly from the results. build_ttr() and
 * build_ttr_all() open the workbook and share one path: segment_rows() works out what the sections
 * of a segment have in common, row_cells() lays out one section, and write_row() stores it. Both
 * outputs use distribute_items(), consumption() and limits_of(), but they differ in what they
 * accept: the screen fills gaps with a dash or an estimate, where the workbook skips, refuses or
 * fails.
 */
#include "documents/ttr_rows.h"

#include "config/constants.h"
#include "documents/left_out.h"
#include "documents/sheet_functions.h"
#include "models/input_fields.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fervandix::documents {

namespace {

using models::CalcResult;
using models::pipe_field;
using models::Segment;
using ooxml::CellValue;

constexpr std::string_view TTR_TITLE = "Экспорт ТТР";
constexpr std::string_view NO_VALUE = "—";

// The circuit-length limits of a mark, or nothing when the length table has no row for it.
std::optional<config::Limits> limits_of(std::string_view mark, double t_min_on) {
    // A mark that cannot be looked up is reported by an exception. Turning it into an empty
    // optional lets the screen table show a dash and the workbook path return a Failure.
    try {
        return config::get_limits(mark, t_min_on);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An entered figure as it was entered, up to its field's decimals: a table that showed 57.5 mm
// as 58 would contradict the customer's own data.
std::string entered(double value, std::string_view key) {
    return numfmt::trimmed(value, pipe_field(key).decimals);
}

Failure no_length_row(std::string_view mark) {
    return Failure{"для кабеля «" + std::string(mark) + "» нет строки в таблице длин секций"};
}

// Metres of cable per metre of pipe: at least 1.0, else the ratio rounded up to a tenth; a
// segment laid in several strands takes the strand count.
double consumption(double q_lin, double power, int strands_used, int strands) {
    // With no power the ratio becomes 0 and the result is raised to 1.0, so nothing is divided by
    // zero. With `q_lin` 35, power 30 and one strand the ratio is 1.167, which rounds up to 1.2.
    const double ratio =
        power > 0 && strands_used > 0 ? q_lin / (power * static_cast<double>(strands_used)) : 0.0;
    double out = ratio < 1.0 ? 1.0 : std::ceil(ratio * 10.0) / 10.0;
    // Overrides the ratio completely: with 2 strands the result is 2.0 whatever the heat loss. The
    // test uses the strand count as stored, not the one raised to at least 1.
    if (strands != 1)
        out = static_cast<double>(strands);
    return out;
}

// What every section row of one segment shares in the workbook.
struct SegmentRows {
    int n = 0;
    Segment used;
    int strands_used = 1;
    double thr_value = 0;
    double pipe_length = 0; // m of pipe per section
    std::string cable_mark;
    double start_current = 0; // A/m
    double max_length = 0;    // m
    double consumption = 0;
    // One entry per section, read at index k - 1 for section k.
    std::vector<int> valves, supports, flanges, drains;
};

// The same test that count_pipe_specification() applies, so the workbook table and the
// specification cover the same segments.
bool usable(const CalcResult& res) {
    return has_document_rows(res);
}

// Quantities of a usable segment; a failure when its mark has no row in the length table.
std::optional<Failure> segment_rows(const Segment& segment, const CalcResult& res, double t_min_on,
                                    SegmentRows& out) {
    // Pipe length, jacket and fittings come from the entered segment, while strands and
    // temperatures come from `seg_used`, the data the calculation worked with.
    out.n = res.sections;
    out.used = res.seg_used;
    out.strands_used = std::max(1, out.used.strands);
    // std::get throws when `thr` is not a double, so callers check usable() first.
    out.thr_value = std::get<double>(res.metrics.thr);
    out.pipe_length = segment.length_mm / 1000.0 / out.n;
    out.cable_mark = config::format_cable_mark(res.metrics.mark, segment.jacket);
    const auto limits = limits_of(res.metrics.mark, t_min_on);
    // `out` is only partly filled at this point; the callers return without reading it.
    if (!limits)
        return no_length_row(res.metrics.mark);
    // 16 A spread over the first limit: a limit of 80 m gives 0.2 A/m.
    out.start_current = 16.0 / limits->first;
    out.max_length = round_to(limits->second, 2);
    out.consumption =
        consumption(res.metrics.q_lin, out.thr_value, out.strands_used, out.used.strands);
    out.valves = distribute_items(segment.valves, out.n);
    out.supports = distribute_items(segment.supports, out.n);
    out.flanges = distribute_items(segment.flanges, out.n);
    out.drains = distribute_items(segment.drains, out.n);
    return std::nullopt;
}

// The 23 cells of section k (1-based). Entered sizes keep their field's decimals. The
// one-segment table rounds temperatures to 0.01 and uses a whole cable length.
std::array<CellValue, TTR_COLUMNS> row_cells(const Segment& segment, const CalcResult& res,
                                             const SegmentRows& q, int k, double seq,
                                             const std::string& label, double length,
                                             bool one_segment) {
    // k must lie within 1..q.n, since the fitting lists are indexed without a bounds check.
    const auto i = static_cast<std::size_t>(k - 1);
    const int temp_places = one_segment ? 2 : 1;
    // The order here is the column order of the sheet: write_row() puts element 0 into column 1.
    // The position of each value must match the template's headers and the order of the texts in
    // ttr_table_rows(). The power cell is watts per metre times the `length` passed in, so 30 W/m
    // over 50 m gives 1500.
    return {
        seq,
        segment.name,
        label,
        round_to(segment.diameter_mm, pipe_field("diameter_mm").decimals),
        round_to(q.pipe_length, 3),
        static_cast<double>(q.valves[i]),
        static_cast<double>(q.supports[i]),
        static_cast<double>(q.flanges[i]),
        static_cast<double>(q.drains[i]),
        segment.ins_material,
        round_to(segment.ins_lambda, pipe_field("ins_lambda").decimals),
        segment.ins_thick_mm,
        round_to(q.used.t_req, temp_places),
        round_to(q.used.t_env_min, temp_places),
        round_to(q.used.t_exposure_max, temp_places),
        round_to(res.metrics.q, 2),
        q.cable_mark,
        round_to(q.thr_value, 2),
        q.consumption,
        round_to(q.thr_value * length, 2),
        q.max_length,
        round_to(q.start_current, 2),
        round_to(length, 3),
    };
}

std::optional<Failure> write_row(ooxml::Worksheet& sheet, int row,
                                 const std::array<CellValue, TTR_COLUMNS>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // Stops at the first error and leaves the row part-written; the build functions then
        // discard the workbook.
        if (auto status = setv(sheet, row, static_cast<int>(c) + 1, cells[c]); !status.ok())
            return failure_from(status.error());
    }
    return std::nullopt;
}

} // namespace

std::vector<int> distribute_items(double total, double sections) {
    // A value that is not finite would make the integer cast undefined, so such a total becomes 0
    // and such a section count becomes 1.
    const auto whole = static_cast<long long>(std::trunc(std::isfinite(total) ? total : 0.0));
    const auto m = std::max<long long>(
        1, static_cast<long long>(std::trunc(std::isfinite(sections) ? sections : 1.0)));
    // Floor division, so a negative total still sums up to itself.
    long long q = whole / m;
    // C++ division rounds toward zero, so -5 / 3 is -1 and has to be lowered to -2. The remainder
    // is then 1 and the parts are -1, -2, -2, which sum to -5.
    if ((whole % m != 0) && (whole < 0))
        --q;
    // Always within 0..m-1 after the correction above, so the loop stays inside the vector: 7 over
    // 3 gives q = 2, r = 1 and the parts 3, 2, 2.
    const long long r = whole - q * m;
    std::vector<int> out(static_cast<std::size_t>(m), static_cast<int>(q));
    for (long long i = 0; i < r; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<int>(q + 1);
    return out;
}

// Accepts more than the workbook does: a failed calculation still gets its rows, marked through
// `success`, as long as the result names a cable.
std::vector<TtrTableRow> ttr_table_rows(const std::vector<Segment>& segments,
                                        const std::vector<CalcResult>& results) {
    std::vector<TtrTableRow> rows;
    const std::size_t pairs = std::min(segments.size(), results.size());
    for (std::size_t s0 = 0; s0 < pairs; ++s0) {
        const Segment& segment = segments[s0];
        const CalcResult& res = results[s0];
        if (res.cable_mark == models::ERR)
            continue;
        // At least one section, so the divisions below have a divisor and the segment gets a row.
        const int n = std::max(1, res.sections);
        const Segment& used = res.seg_used;
        const double pipe_length = segment.length_mm / 1000.0 / n;
        const double loss = res.loss / n;
        double length = res.metrics.length_cable.value_or(0.0);
        // Without a cable length the table estimates one from the section's loss: 600 W at 30 W/m
        // give 20 m, and never less than 1 m. The power column uses this estimate too.
        if (length == 0.0 && res.power_per_meter > 0 && loss > 0)
            length = std::max(1.0, loss / res.power_per_meter);
        const double power = res.power_per_meter;
        const int strands_used = std::max(1, used.strands);
        const double cons = consumption(res.metrics.q_lin, power, strands_used, used.strands);
        const auto limits = limits_of(res.cable_mark, segment.t_min_on);
        // Zero stands for "unknown" here and in `max_length`, and both are shown as a dash below.
        // The workbook path returns a failure for a mark without limits.
        const double start = limits && limits->first > 0 ? 16.0 / limits->first : 0.0;
        const double max_length = limits ? limits->second : 0.0;
        const auto valves = distribute_items(segment.valves, n);
        const auto supports = distribute_items(segment.supports, n);
        const auto flanges = distribute_items(segment.flanges, n);
        const auto drains = distribute_items(segment.drains, n);
        for (int k = 1; k <= n; ++k) {
            const auto i = static_cast<std::size_t>(k - 1);
            TtrTableRow row;
            row.segment_index = s0;
            row.success = res.success;
            // The first cell numbers the rows without gaps, while the third uses the segment's
            // position in the list. If the second of three segments is skipped, the labels can run
            // 1.1, 1.2, 3.1 beside the numbers 1, 2, 3.
            row.cells = {
                std::to_string(rows.size() + 1),
                segment.name,
                std::to_string(s0 + 1) + "." + std::to_string(k),
                entered(segment.diameter_mm, "diameter_mm"),
                numfmt::fixed(pipe_length, 2),
                std::to_string(valves[i]),
                std::to_string(supports[i]),
                std::to_string(flanges[i]),
                std::to_string(drains[i]),
                segment.ins_material,
                entered(segment.ins_lambda, "ins_lambda"),
                entered(segment.ins_thick_mm, "ins_thick_mm"),
                entered(used.t_req, "t_req"),
                entered(used.t_env_min, "t_env_min"),
                entered(used.t_exposure_max, "t_exposure_max"),
                numfmt::fixed(loss, 2),
                config::format_cable_mark(res.cable_mark, segment.jacket),
                numfmt::fixed(power, 2),
                numfmt::shortest(cons),
                numfmt::fixed(power * length, 2),
                max_length > 0 ? numfmt::fixed(max_length, 2) : std::string(NO_VALUE),
                start > 0 ? numfmt::fixed(start, 2) : std::string(NO_VALUE),
                numfmt::fixed(length, 2),
            };
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// build_ttr() asks this before opening the template, so a refused export never gets as far as a
// workbook.
std::optional<Warning> ttr_refusal(const Segment&, const CalcResult& result) {
    if (usable(result))
        return std::nullopt;
    // A segment the calculation refused says why itself (no insulation, no solution); only a
    // result without such a note falls back to the plain words.
    const bool own_reason =
        !result.success && !result.opt_note.empty() && result.opt_note != NO_VALUE;
    return Warning{std::string(TTR_TITLE),
                   (own_reason ? result.opt_note : std::string("Кабель не подобран")) +
                       " — экспорт ТТР невозможен."};
}

Built<ooxml::Workbook> build_ttr(const Segment& segment, const CalcResult& result,
                                 const std::filesystem::path& assets_dir) {
    if (auto refusal = ttr_refusal(segment, result)) {
        Built<ooxml::Workbook> out;
        out.refusal = std::move(refusal);
        return out;
    }
    Built<ooxml::Workbook> out =
        open_template_or_blank(TemplateKind::CalculationTable, assets_dir, BLANK_TTR_SHEET);
    if (!out.ok())
        return out;
    // Drops the workbook and hands back the result with the failure set. `out` is captured by
    // reference, so without the explicit move the return would copy it; after a call it is moved
    // from and must not be used again.
    auto fail = [&out](Failure failure) {
        out.document.reset();
        out.failure = std::move(failure);
        return std::move(out);
    };
    SegmentRows q;
    // The limits are taken at the switch-on temperature from `seg_used`; fill_ttr_all() passes the
    // one of the entered segment.
    if (auto failure = segment_rows(segment, result, result.seg_used.t_min_on, q))
        return fail(std::move(*failure));
    // Has to come before the optional is dereferenced below. It is a refusal with a warning, not a
    // failure, and the open workbook is dropped as well.
    if (!result.metrics.length_cable) {
        out.document.reset();
        out.refusal =
            Warning{std::string(TTR_TITLE), "Не удалось определить длину кабеля на секцию."};
        return out;
    }
    // Rounded before the rows are made, so the power column is calculated from the whole metres
    // that are printed: 47.6 m counts as 48 m.
    const double length = round_to(*result.metrics.length_cable, 0);
    ooxml::Worksheet& sheet = out.document->active_sheet();
    for (int k = 1; k <= q.n; ++k) {
        const auto cells =
            row_cells(segment, result, q, k, k, "1." + std::to_string(k), length, true);
        if (auto failure = write_row(sheet, TTR_FIRST_ROW + k - 1, cells))
            return fail(std::move(*failure));
    }
    return out;
}

TtrFill fill_ttr_all(ooxml::Worksheet& sheet, const std::vector<Segment>& segments,
                     const models::PipeResults& results) {
    TtrFill out;
    int row = TTR_FIRST_ROW;
    for (std::size_t p = 0; p < segments.size(); ++p) {
        const Segment& segment = segments[p];
        std::string refusal;
        const CalcResult* res = models::result_at(results, p, refusal);
        // Rows of earlier segments stay in the sheet when the fill stops here; the caller has to
        // look at `failure` before keeping the document.
        if (res == nullptr) {
            out.failure = Failure{"участок «" + segment.name + "»: " + refusal};
            return out;
        }
        if (!usable(*res))
            continue;
        SegmentRows q;
        if (auto failure = segment_rows(segment, *res, segment.t_min_on, q)) {
            out.failure = std::move(failure);
            return out;
        }
        // A missing length is written as 0 here, together with a power of 0, where build_ttr()
        // refuses the export.
        const double length = res->metrics.length_cable.value_or(0.0);
        for (int k = 1; k <= q.n; ++k) {
            // Numbered by position in the full list, so skipped segments leave a gap in the labels
            // but not in the running number or in the sheet rows.
            const std::string label = std::to_string(p + 1) + "." + std::to_string(k);
            const auto cells =
                row_cells(segment, *res, q, k, out.rows_written + 1, label, length, false);
            if (auto failure = write_row(sheet, row, cells)) {
                out.failure = std::move(failure);
                return out;
            }
            // `row` and `rows_written` advance together, which keeps the written rows contiguous
            // from TTR_FIRST_ROW.
            ++row;
            ++out.rows_written;
        }
    }
    return out;
}

Built<ooxml::Workbook> build_ttr_all(const std::vector<Segment>& segments,
                                     const models::PipeResults& results,
                                     const std::filesystem::path& assets_dir) {
    Built<ooxml::Workbook> out =
        open_template_or_blank(TemplateKind::CalculationTable, assets_dir, BLANK_TTR_SHEET);
    if (!out.ok())
        return out;
    ooxml::Worksheet& sheet = out.document->active_sheet();
    TtrFill fill = fill_ttr_all(sheet, segments, results);
    // As soon as one row is written it overwrites the sample row, so clearing is needed just for
    // an empty fill. That case still returns a workbook, with the headers alone.
    if (!fill.failure && fill.rows_written == 0) {
        for (int c = 1; c <= static_cast<int>(TTR_COLUMNS); ++c) {
            if (auto status = sheet.clear(TTR_FIRST_ROW, c); !status.ok()) {
                fill.failure = failure_from(status.error());
                break;
            }
        }
    }
    if (fill.failure) {
        out.document.reset();
        out.failure = std::move(fill.failure);
    }
    return out;
}

} // namespace fervandix::documents
