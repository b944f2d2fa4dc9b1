/*
 * Lays out ready-made cabinets as rows on one new sheet: a title, then for each cabinet its
 * circuits, totals, phase table and incoming values. It calculates no loads itself. Every row goes
 * through the `put` lambda, which shares the row counter and the status with the function around
 * it. The first write error therefore stops further writing and is checked once at the end, where
 * it replaces the document.
 */
#include "documents/schedule_workbook.h"

#include <string>

namespace fervandix::documents {

namespace {

using ooxml::CellValue;

// Lengths keep what the calculation gave (fractions come from drains); powers and currents are
// shown to two places, as on the result page.
CellValue two_places(double v) {
    return CellValue{round_to(v, 2)};
}

CellValue whole(int v) {
    return CellValue{static_cast<double>(v)};
}

CellValue text(std::string s) {
    return CellValue{std::move(s)};
}

} // namespace

Built<ooxml::Workbook> build_schedule_workbook(const std::vector<schedule::Cabinet>& cabinets) {
    Built<ooxml::Workbook> out;
    auto blank = ooxml::Workbook::blank(SCHEDULE_SHEET);
    if (!blank.ok()) {
        out.failure = failure_from(blank.error());
        return out;
    }
    ooxml::Workbook book = std::move(blank).value();
    ooxml::Worksheet& sheet = book.sheet(0);
    int row = 1;
    ooxml::Status status;
    // Stops at the first refused write; every later one would be refused alike.
    auto put = [&](std::vector<CellValue> values) {
        if (status.ok()) {
            status = sheet.set_row(row, 1, values);
        }
        // The counter moves even when nothing was written, so the layout code needs no error
        // checks of its own.
        ++row;
    };

    put({text("Щит управления электрообогревом: цепи, автоматы и фазы")});
    // The sheet still says why it is empty instead of showing the title alone.
    if (cabinets.empty()) {
        put({text("Нет рассчитанных цепей")});
    }
    for (const schedule::Cabinet& cab : cabinets) {
        // Leaves an empty row above each cabinet: the first one has its name in row 3, its
        // headings in row 4 and its circuits from row 5.
        ++row;
        put({text("Щит: " + cab.title)});
        std::vector<CellValue> headings;
        for (const auto h : SCHEDULE_HEADINGS) {
            headings.emplace_back(std::string(h));
        }
        put(std::move(headings));
        for (const schedule::Circuit& c : cab.circuits) {
            // Values are placed by position from column A, so their order must match
            // SCHEDULE_HEADINGS; a column added or moved there has to change here too.
            put({whole(c.number), text(c.segment), whole(c.section), text(c.mark),
                 CellValue{c.length_m}, two_places(c.power_w), two_places(c.start_current_a),
                 whole(c.breaker_a), whole(c.rcd_ma), text(schedule::phase_name(c.phase))});
        }
        // The two empty cells skip the section and mark columns, so the totals stand under the
        // length and power headings in columns E and F.
        put({text("Итого"),
             text("Цепей: " + std::to_string(cab.circuits.size())),
             {},
             {},
             CellValue{cab.length_m},
             two_places(cab.power_w)});
        ++row;
        put({text("Фаза"), text("Цепей"), text("Мощность, Вт"), text("Ток, А"),
             text("Пусковой ток, А")});
        for (std::size_t i = 0; i < cab.phases.size(); ++i) {
            const schedule::PhaseLoad& p = cab.phases[i];
            // Phases are stored from index 0 but named from 1, hence the added one.
            put({text(schedule::phase_name(static_cast<int>(i) + 1)), whole(p.circuits),
                 two_places(p.power_w), two_places(p.current_a), two_places(p.start_current_a)});
        }
        put({text("Небаланс фаз, %"), two_places(cab.imbalance_pct)});
        put({text("Ток ввода, А"), two_places(cab.incoming_current_a)});
        put({text("Вводной автомат, А"), whole(cab.main_breaker_a)});
    }
    if (!status.ok()) {
        out.failure = failure_from(status.error());
        return out;
    }
    out.document.emplace(std::move(book));
    return out;
}

} // namespace fervandix::documents
