/*
 * Turns calculated roof segments into the rows of a bill of materials and writes them to a
 * workbook. count_roof_specification walks segments and results by the same index and adds
 * everything into one RoofSpecQuantities; roof_specification_items turns those sums into three
 * sections of rows; build_roof_specification opens the template, runs both steps and writes.
 * Lengths and tape may stay fractional while they are summed. The item helper cuts a quantity to a
 * whole number, so whatever must be rounded up is rounded before it gets there.
 */
#include "documents/roof_specification.h"

#include "config/constants.h"
#include "models/project_calculation.h"
#include "models/roof_calculation.h"
#include "utils/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace fervandix::documents {

namespace {

// A formatted mark containing this text counts toward the low sections and cable; any other mark
// counts as high.
constexpr std::string_view LOW_FAMILY = "ТЛКЛ";
constexpr std::string_view ROOF_JACKET = "термопласт";
const std::string SENSOR_MAKER = "ООО \"Производственное Объединение ОВЕН\"";
const std::string CABLE = "Кабель нагревательный саморегулирующийся";

// Empty pieces are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one element.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        out.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

// The lengths of a result, one per mark: shape A holds one number, shape B the texts joined
// with "/"; pieces that are empty or no number are dropped.
std::vector<double> lengths_of(const models::RoofResult& result) {
    if (const auto* a = std::get_if<models::RoofResultA>(&result))
        return {a->length};
    std::vector<double> out;
    for (const std::string& piece : split(std::get<models::RoofResultB>(result).length, '/')) {
        if (piece.empty())
            continue;
        double value = 0;
        const auto parsed = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The number must fill the whole piece: "12.5" is taken, "12.5m" is not.
        if (parsed.ec == std::errc() && parsed.ptr == piece.data() + piece.size())
            out.push_back(value);
    }
    return out;
}

// Quantities are whole numbers in the sheet, cut toward zero.
double whole(double value) {
    // NaN and infinity pass through unchanged; setv later shows them as a dash.
    return std::isfinite(value) ? std::trunc(value) : value;
}

// The quantity is cut, not rounded: 2.9 becomes 2. Callers that need enough whole packs or metres
// apply ceil first.
SpecItem item(std::string name, std::string article, double qty, std::string unit = "шт.",
              std::string maker = std::string(PRODUCER)) {
    return SpecItem{std::move(name), std::move(article), std::move(maker), std::move(unit),
                    whole(qty)};
}

// Packs of size `per` that cover `value`: with 250, a value of 250 gives 1 and 251 gives 2. Zero,
// negative and NaN values give 0.
double ceil_positive(double value, double per) {
    return value > 0 ? std::ceil(value / per) : 0.0;
}

} // namespace

// The result is a multiplier for the tape length, so its fraction is kept: 600 mm gives 2.7.
double classify_number(double x) {
    if (x < 250)
        return 1;
    return 2 + (x - 250) / 500;
}

RoofSpecQuantities count_roof_specification(const std::vector<models::RoofSegment>& segments,
                                            const models::RoofResults& results) {
    RoofSpecQuantities q;
    std::vector<std::pair<std::string, double>> by_mark;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // The drainage part below reads the segment as the calculation saw it: no downpipe
        // length without downpipes.
        const models::RoofSegment seg = roof_calculation::calculation_input(segments[i]);
        std::string refusal;
        // A null result means the calculation refused this segment; the reason is then passed on
        // in the warning, and the other segments are still counted.
        const models::RoofResult* calculated = models::result_at(results, i, refusal);
        if (calculated == nullptr) {
            q.warnings.push_back(
                Warning{"Ошибка расчёта",
                        "Не удалось выполнить расчёт для участка «" + seg.name + "»:\n" + refusal});
            continue;
        }
        const models::RoofResult& result = *calculated;
        const int n = std::visit([](const auto& r) { return r.sections; }, result);
        const std::string mark_text = std::visit([](const auto& r) { return r.mark; }, result);
        // Without sections the segment adds nothing at all, not even its downpipe and gutter
        // fixings below.
        if (n <= 0)
            continue;
        const std::vector<std::string> marks = split(mark_text, '/');
        const std::vector<double> lengths = lengths_of(result);
        q.nominal_kw += std::visit([](const auto& r) { return r.power_nominal_kw; }, result);
        q.start_kw += std::visit([](const auto& r) { return r.power_start_kw; }, result);
        q.sections += n;
        q.boxes += n;
        if (auto shared = std::visit([](const auto& r) { return r.sections_per_breaker; }, result);
            !shared.empty())
            q.several_breakers.push_back({seg.name, std::move(shared)});
        // Marks and lengths are paired by position, and the shorter list sets the limit, so
        // neither is read past its end. This inner index hides the segment index, which is no
        // longer needed here.
        for (std::size_t i = 0; i < std::min(marks.size(), lengths.size()); ++i) {
            const std::string mark = config::format_cable_mark(marks[i], ROOF_JACKET);
            const double length = lengths[i];
            // A linear search keeps the marks in order of first appearance, which the stable sort
            // below relies on for marks of equal length.
            auto found = std::find_if(by_mark.begin(), by_mark.end(),
                                      [&](const auto& entry) { return entry.first == mark; });
            if (found == by_mark.end())
                by_mark.emplace_back(mark, length);
            else
                found->second += length;
            // The section count is added once for each mark, while q.sections grew by it only once
            // for the segment. With two marks, the low and high counts together therefore exceed
            // q.sections.
            if (mark.find(LOW_FAMILY) != std::string::npos) {
                q.low_sections += n;
                q.low_cable += length;
            } else {
                q.high_sections += n;
                q.high_cable += length;
            }
        }
        if (const auto* a = std::get_if<models::RoofResultA>(&result)) {
            // Tape is counted only when the laying step holds an integer; with the other
            // alternative these three quantities get nothing from the segment.
            if (const auto* step = std::get_if<std::int64_t>(&a->laying_step)) {
                // Example: 10000 mm of length at a step of 300 gives 34 passes; a width of 600 mm
                // gives the factor 2.7, so the tape is 2.7 * 34 * 0.07 = 6.426 m. The rivets are 2
                // * 2.7 * 34 = 183.6, rounded up to 184 for this segment alone.
                const double passes = std::ceil(seg.length_mm / static_cast<double>(*step));
                const double tape = classify_number(seg.width_mm) * passes * 0.07;
                q.perforated_tape += tape;
                // Left fractional so that segments add up before the single rounding in
                // roof_specification_items: 100 m of cable gives 2.0, 10 m gives 0.2.
                q.aluminium_tape += a->length * 1.1 / 55;
                q.rivets_48x20 += std::ceil(tape / 0.07 * 2);
            }
        }
        // Relies on calculation_input having cleared the length when there are no downpipes.
        // Example: two downpipes of 9000 mm need (9000 + 1000) / 1000 * 2 = 20 m of steel cable, 4
        // clamps of each of the first two kinds, 6 of the third and 4 rivets.
        if (seg.downpipe_length_mm != 0) {
            const double c = seg.downpipe_count;
            q.clamps_t2_100 += 2 * c;
            q.clamps_1_25 += 2 * c;
            q.clamps_2_100 += 3 * c;
            q.rivets_4x10 += 2 * c;
            q.steel_cable += (seg.downpipe_length_mm + 1000) / 1000 * c;
        }
        if (seg.gutter_length_mm != 0) {
            // One fixing point per started 250 mm plus one at the end: 10000 mm gives 41 points
            // and as many rivets. With a diameter of 125 mm each point takes half the
            // circumference plus 0.1 m, about 0.296 m, so the tape is 12.15 m, rounded up to 13.
            const double p = std::ceil(seg.gutter_length_mm / 250) + 1;
            q.rivets_48x20 += p;
            q.perforated_tape +=
                std::ceil(p * (std::numbers::pi * seg.gutter_diameter_mm / 2000 + 0.1));
        }
    }
    // Longest total first. roof_specification_items depends on this order: the front mark goes to
    // section 1 and the others to section 3.
    std::stable_sort(by_mark.begin(), by_mark.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    q.cable_by_mark = std::move(by_mark);
    return q;
}

SpecificationItems roof_specification_items(const RoofSpecQuantities& q) {
    SpecificationItems out;
    auto& s1 = out.section1;
    // The cabinet row, like the sensor row below, is added whatever the quantities are, so section
    // 1 is not empty even when no segment was counted.
    s1.push_back(cabinet_item(q.nominal_kw, q.start_kw));
    if (!q.cable_by_mark.empty())
        s1.push_back(item(CABLE, q.cable_by_mark.front().first,
                          round_to(q.cable_by_mark.front().second, 0), "м"));
    if (q.boxes > 0) {
        s1.push_back(item("Коробка соединительная", "ПЛ-4002", q.boxes));
        // Taken after the first box row is pushed and before the second, so it is the index of the
        // second one. Pushing another row between these lines would make it point elsewhere.
        out.section1_follower = s1.size();
        s1.push_back(item("Коробка соединительная", "ПЛ-4003", 1));
    }
    s1.push_back(item("Термопреобразователь сопротивления", "ДТС125-Pt100.В2.60.Еx-Т5", 1, "шт.",
                      SENSOR_MAKER));
    // Packs of 100, one tag per section: 101 sections need 2 packs.
    const double tags = ceil_positive(q.sections, 100.0);
    // Each row travels with the raw amount it was derived from, and that amount decides whether
    // the row is listed.
    const std::pair<SpecItem, double> rest[] = {
        {item("Комплект монтажный", "ПЛ-1010", q.low_sections), q.low_sections},
        {item("Комплект монтажный", "ПЛ-1020", q.high_sections), q.high_sections},
        {item("Комплект соединительный", "ПЛ-2010", ceil_positive(q.low_cable, 250.0)),
         q.low_cable},
        {item("Комплект соединительный", "ПЛ-2020", ceil_positive(q.high_cable, 250.0)),
         q.high_cable},
        {item("Кабельная бирка, 100шт в уп", "У-134", tags, "уп."), tags},
        {item("Нейлоновый хомут, 100шт в уп", "Хомут 2,5х100мм", tags, "уп."), tags},
        {item("Металлорукав в ПВХ изоляции РЗ-ЦПнг с протяжкой, d=20мм", "", q.boxes, "м."),
         q.boxes},
        {item("Трубка термоусадочная", "ТУТнг 40/20", q.boxes, "м."), q.boxes},
    };
    for (const auto& [entry, base] : rest) {
        if (base > 0)
            s1.push_back(entry);
    }

    // Tape, steel cable and aluminium tape are rounded up here, once for the whole roof: 23.4 m of
    // perforated tape becomes 3 rolls of 10 m. The profile row has a constant part of 2, so it is
    // listed even with no boxes.
    const SpecItem fixing[] = {
        item("Монтажная перфорированная лента для теплого пола 20х0.55 мм, 10 м", "",
             std::ceil(q.perforated_tape / 10)),
        item("Заклепка вытяжная 4.8х20", "", q.rivets_48x20),
        item("Зажим", "СР.1-25 ЦО", q.clamps_1_25),
        item("Зажим", "СР/Т.2-100 Ц", q.clamps_t2_100),
        item("Зажим", "СР.2-100 Ц", q.clamps_2_100),
        item("Заклепка вытяжная 4х10", "", q.rivets_4x10),
        item("Трос стальной d=2,8 мм", "D3", std::ceil(q.steel_cable), "м"),
        item("Зетовый профиль", "К241", 2.0 * q.boxes + 2, "м"),
        item("Лента крепежная алюминиевая", "АТЕ-180", std::ceil(q.aluminium_tape)),
    };
    // Here the finished quantity decides, so fixings that no segment needed leave no row.
    for (const auto& entry : fixing) {
        if (entry.qty > 0)
            out.section2.push_back(entry);
    }
    // Starts at 1 because the front mark is already in section 1; with no marks or one mark
    // nothing is added.
    for (std::size_t i = 1; i < q.cable_by_mark.size(); ++i)
        out.section3.push_back(
            item(CABLE, q.cable_by_mark[i].first, round_to(q.cable_by_mark[i].second, 0), "м"));
    // One breaker cannot carry such a run; the cabinet needs the breakers the run is shared on.
    for (const auto& run : q.several_breakers)
        out.section3.push_back(item("Автоматический выключатель для участка «" + run.name + "»: " +
                                        roof_calculation::breakers_text(run.sections_per_breaker),
                                    "", static_cast<double>(run.sections_per_breaker.size())));
    return out;
}

Built<ooxml::Workbook> build_roof_specification(const std::vector<models::RoofSegment>& segments,
                                                const models::RoofResults& results,
                                                const std::filesystem::path& assets_dir) {
    Built<ooxml::Workbook> out =
        open_template_or_blank(TemplateKind::RoofSpecification, assets_dir, BLANK_SPEC_SHEET);
    if (!out.ok())
        return out;
    RoofSpecQuantities q = count_roof_specification(segments, results);
    // The warnings are moved out before the rows are built; roof_specification_items does not read
    // them. They stay in the notices even if writing fails.
    out.notices = std::move(q.warnings);
    ooxml::Worksheet& sheet = out.document->active_sheet();
    if (auto failure =
            write_specification(sheet, roof_spec_sections(sheet), roof_specification_items(q))) {
        // A partly written workbook is not handed out: the caller gets the failure instead of a
        // document. `sheet` refers into that document and must not be used after the reset.
        out.document.reset();
        out.failure = std::move(failure);
    }
    return out;
}

} // namespace fervandix::documents
