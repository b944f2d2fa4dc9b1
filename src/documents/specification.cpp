/*
 * Adds up the cable, fittings and power of the pipe segments and writes the sums as items into the
 * three sections of a form sheet. build_specification() opens the workbook and passes the data
 * along one chain: count_pipe_specification() turns segments and results into quantities,
 * pipe_specification_items() turns these into item lists, and write_specification() puts the lists
 * into rows. The first two steps never touch the sheet. A failure while counting or writing drops
 * the workbook, so the caller gets a reason and not a half-filled form.
 */
#include "documents/specification.h"

#include "config/constants.h"
#include "documents/left_out.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fervandix::documents {

namespace {

using models::CalcResult;
using models::Segment;

constexpr double CABINET_VOLTAGE = 220.0;
constexpr double BREAKER_CURRENT = 16.0;
constexpr double ADAPTER_BELOW_MM = 57.0;
constexpr double CABLE_PER_CONNECTION_KIT = 250.0;
constexpr double ITEMS_PER_PACK = 100.0;
constexpr double BAND_PER_ROLL = 30.0;
constexpr double TAPE_PER_ROLL = 16.0;
constexpr double PIPE_PER_STICKER = 3.5;
constexpr std::string_view LOW_FAMILY = "ТЛКЛ";
const std::string SENSOR_MAKER = "ООО \"Производственное Объединение ОВЕН\"";
const std::string STICKER = "Наклейка \"Внимание электрообогрев\"";
const std::string CABLE = "Кабель нагревательный саморегулирующийся";

// ceil(value / per), or 0 when there is nothing.
double packs(double value, double per) {
    // 250 m at 250 m per kit give 1 and 251 m give 2. NaN fails the comparison and also gives 0,
    // which the callers treat as "no such row".
    return value > 0 ? std::ceil(value / per) : 0.0;
}

SpecItem item(std::string name, std::string article, double qty, std::string unit = "шт.",
              std::string maker = std::string(PRODUCER)) {
    return SpecItem{std::move(name), std::move(article), std::move(maker), std::move(unit), qty};
}

// A power figure for the cabinet's name; the dash stands for a value that cannot be shown.
std::string kw_text(double kw) {
    return std::isfinite(kw) ? numfmt::fixed(kw, 2) : std::string("—");
}

} // namespace

SpecItem cabinet_item(double nominal_kw, double start_kw) {
    return item("Шкаф управления электрообогревом навесного типа (Pн = " + kw_text(nominal_kw) +
                    " кВт, Pст = " + kw_text(start_kw) + " кВт)",
                "ШУЭ (НКУ/ШУ)", 1);
}

// Stops at the first segment without a result or without a length-table row. The quantities are
// then a partial sum, so a caller has to look at `failure` before using them.
PipeSpecCount count_pipe_specification(const std::vector<Segment>& segments,
                                       const models::PipeResults& results) {
    PipeSpecCount out;
    PipeSpecQuantities& q = out.quantities;
    std::vector<std::pair<std::string, double>> by_mark;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& seg = segments[i];
        std::string refusal;
        const CalcResult* result = models::result_at(results, i, refusal);
        if (result == nullptr) {
            out.failure = Failure{"участок «" + seg.name + "»: " + refusal};
            return out;
        }
        const int n = result->sections;
        const models::Metrics& metrics = result->metrics;
        const Segment& used = result->seg_used;
        const int k = used.strands > 1 ? used.strands : 1;
        if (!has_document_rows(*result))
            continue;
        // One temperature sensor per heated line: only the segments this workbook lists.
        ++q.segments;
        // std::get throws when `thr` holds something other than a double, so this read has to stay
        // behind the has_document_rows() check.
        const double thr = std::get<double>(metrics.thr);
        // `length_cable` is metres per section, hence the factor n: 2 sections of 50 m at 30 W/m
        // add 100 m of cable and 3 kW. A missing length counts as 0.
        const double lc = metrics.length_cable.value_or(0.0) * n;
        q.nominal_kw += thr * lc / 1000.0;
        // The length table is looked up by the mark formatted with "0" for the jacket; the
        // segment's real jacket enters only the mark that the cable is grouped by below.
        const std::string short_mark = config::format_cable_mark(metrics.mark, "0");
        const auto row = config::len_min_row(short_mark);
        if (!row) {
            out.failure =
                Failure{"для кабеля «" + metrics.mark + "» нет строки в таблице длин секций"};
            return out;
        }
        // Starting amperes per metre. If st_curr() gives 80, a metre takes 16 / 80 = 0.2 A, and
        // 100 m of cable add 0.2 * 100 * 220 / 1000 = 4.4 kW.
        const double start_per_m =
            BREAKER_CURRENT / config::st_curr((*row)[0], (*row)[1], used.t_min_on);
        q.start_kw += start_per_m * lc * CABINET_VOLTAGE / 1000.0;
        q.sections += n;
        // One box per strand of every section plus one for the segment: 2 sections in 2 strands
        // give 5. The adapters and the band length below follow this count.
        const int b = n * k + 1;
        q.boxes += b;
        if (seg.diameter_mm < ADAPTER_BELOW_MM)
            q.adapters += b;
        const std::string mark = config::format_cable_mark(metrics.mark, seg.jacket);
        // A linear search over a vector keeps the marks in order of first appearance, which the
        // stable sort below relies on for ties.
        auto found = std::find_if(by_mark.begin(), by_mark.end(),
                                  [&](const auto& entry) { return entry.first == mark; });
        if (found == by_mark.end())
            by_mark.emplace_back(mark, lc);
        else
            found->second += lc;
        // Every mark without this substring falls into the high group. The split decides which of
        // the paired kit articles the sections and metres are charged to.
        if (mark.find(LOW_FAMILY) != std::string::npos) {
            q.low_sections += n * k;
            q.low_cable += lc;
        } else {
            q.high_sections += n * k;
            q.high_cable += lc;
        }
        const double d = seg.diameter_mm / 1000.0;
        // Pipe circumference plus 0.15 m for each box: a 100 mm pipe takes about 0.464 m per box.
        q.band_length += (std::numbers::pi * d + 0.15) * b;
        // Three turns of the pipe for every 250 mm of its length, plus 5 %: 10 m of 100 mm pipe
        // need about 39.6 m.
        q.tape_length += 3.0 * std::numbers::pi * d * (seg.length_mm / 250.0) * 1.05;
        // Rounded up per segment, not over the total: two 4 m pipes get 2 + 2 = 4 stickers, while
        // 8 m in one piece gets 3.
        q.stickers += static_cast<int>(std::ceil(seg.length_mm / 1000.0 / PIPE_PER_STICKER));
    }
    std::stable_sort(by_mark.begin(), by_mark.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    q.cable_by_mark = std::move(by_mark);
    return out;
}

SpecificationItems pipe_specification_items(const PipeSpecQuantities& q) {
    SpecificationItems out;
    auto& s1 = out.section1;
    // The cabinet has to stay first, because write_specification() recognises it by index 0 of
    // section 1.
    s1.push_back(cabinet_item(q.nominal_kw, q.start_kw));
    // The mark with the most metres goes into section 1; the loop at the end sends the remaining
    // marks to section 3.
    if (!q.cable_by_mark.empty())
        s1.push_back(item(CABLE, q.cable_by_mark.front().first,
                          round_to(q.cable_by_mark.front().second, 0), "м"));
    if (q.boxes > 0)
        s1.push_back(item("Коробка соединительная", "ПЛ-4001", q.boxes));
    s1.push_back(item("Термопреобразователь сопротивления", "ДТС014-РТ100.В3.25/2.ЕХI-Т3",
                      q.segments, "шт.", SENSOR_MAKER));
    const std::pair<std::string, double> conditional[] = {
        {"ПЛ-1010", q.low_sections},
        {"ПЛ-1020", q.high_sections},
    };
    for (const auto& [article, qty] : conditional) {
        if (qty > 0)
            s1.push_back(item("Комплект монтажный", article, qty));
    }
    const double low_kits = packs(q.low_cable, CABLE_PER_CONNECTION_KIT);
    const double high_kits = packs(q.high_cable, CABLE_PER_CONNECTION_KIT);
    if (low_kits > 0)
        s1.push_back(item("Комплект соединительный", "ПЛ-2010", low_kits));
    if (high_kits > 0)
        s1.push_back(item("Комплект соединительный", "ПЛ-2020", high_kits));
    if (q.stickers > 0)
        s1.push_back(item(STICKER, "ПЛ-3000", q.stickers));
    // Counted by sections, without the strand factor: 101 sections need 2 packs of tags and 2 of
    // ties.
    const double tag_packs = packs(q.sections, ITEMS_PER_PACK);
    if (tag_packs > 0) {
        s1.push_back(item("Кабельная бирка, 100шт в уп.", "У-134", tag_packs, "уп."));
        s1.push_back(item("Нейлоновый хомут, 100шт в уп", "Хомут 2,5х100мм", tag_packs, "уп."));
    }

    const SpecItem fixing[] = {
        item("Лента хомута", "TAG", packs(q.band_length, BAND_PER_ROLL)),
        item("Замок хомута", "TAG", q.boxes),
        item("Лента крепежная стеклотканевая", "GS-54", packs(q.tape_length, TAPE_PER_ROLL)),
        item("АТ Адаптер", " ", q.adapters),
    };
    // Zero quantities are dropped here so that they take up no row of the form.
    for (const auto& entry : fixing) {
        if (entry.qty > 0)
            out.section2.push_back(entry);
    }
    for (std::size_t i = 1; i < q.cable_by_mark.size(); ++i)
        out.section3.push_back(
            item(CABLE, q.cable_by_mark[i].first, round_to(q.cable_by_mark[i].second, 0), "м"));
    return out;
}

std::optional<Failure> write_specification(ooxml::Worksheet& sheet, const SectionBounds& bounds,
                                           const SpecificationItems& items) {
    const std::vector<SpecItem>* lists[] = {&items.section1, &items.section2, &items.section3};
    const RowSpan spans[] = {bounds.section1, bounds.section2, bounds.section3};
    for (int s = 0; s < 3; ++s) {
        SectionWriter writer(sheet, writable_rows(sheet, spans[s]));
        const auto& list = *lists[s];
        // Tells the follower whether the item before it reached the sheet. A failed put() leaves
        // the loop, so the flag can be false at the follower only when that item is the cabinet.
        bool previous_written = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The cabinet heads section 1 whatever room the form leaves.
            if (s == 0 && i == 0) {
                previous_written = writer.put_always(list[i]);
            } else if (s == 0 && items.section1_follower == i) {
                if (previous_written)
                    previous_written = writer.put_always(list[i]);
            } else {
                // The first item that finds no room ends its section. That alone is not a failure;
                // only an error kept in the writer's status is returned.
                previous_written = writer.put(list[i]);
                if (!previous_written)
                    break;
            }
        }
        if (!writer.status().ok())
            return failure_from(writer.status().error());
    }
    return std::nullopt;
}

Built<ooxml::Workbook> build_specification(const std::vector<Segment>& segments,
                                           const models::PipeResults& results,
                                           const std::filesystem::path& assets_dir) {
    Built<ooxml::Workbook> out =
        open_template_or_blank(TemplateKind::PipeSpecification, assets_dir, BLANK_SPEC_SHEET);
    if (!out.ok())
        return out;
    PipeSpecCount count = count_pipe_specification(segments, results);
    std::optional<Failure> failure = std::move(count.failure);
    if (!failure) {
        ooxml::Worksheet& sheet = out.document->active_sheet();
        failure = write_specification(sheet, pipe_spec_sections(sheet),
                                      pipe_specification_items(count.quantities));
    }
    if (failure) {
        // Rows may already have been written when an error comes, so the workbook is discarded as
        // a whole.
        out.document.reset();
        out.failure = std::move(failure);
    }
    return out;
}

} // namespace fervandix::documents
