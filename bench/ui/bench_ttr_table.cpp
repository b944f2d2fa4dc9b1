// The calculation table under change. Every table is shown, carries the application style sheet
// and gets its pending paint events handled inside the timed loop, as in the running program.
// 1. update_data: filling the whole table, as on opening a project (and as every change did
//    before the table took single segments); against the floor of a bare QTableWidget receiving
//    the very same texts.
// 2. insert_segment, replace_segment, remove_segment: one change in a table of 300, 2 000 and
//    5 000 segments of 20 heating sections each (up to 100 000 rows), at the front of the table,
//    where a change moves every row after it; and an insertion with its removal while 9 200
//    cells are held as an accessibility client holds the cells it has read.
// 3. A click on a header sorting 5 000 segments, and back to the project's order.

#include "config/constants.h"
#include "models/safe_calculation.h"
#include "ui/resources.h"
#include "ui/ttr_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace fervandix;

namespace {

constexpr int SECTIONS_PER_SEGMENT = 20;

QString app_stylesheet() {
    const std::string_view sheet = config::APP_STYLESHEET;
    return QString::fromUtf8(sheet.data(), static_cast<qsizetype>(sheet.size()));
}

struct Workload {
    std::vector<models::Segment> segments;
    std::vector<models::CalcResult> results;
};

models::Segment make_segment(int i, double length_mm = 2'200'000.0) {
    models::Segment seg = models::default_segment("Участок " + std::to_string(i + 1));
    seg.length_mm = length_mm;
    seg.valves = i % 7;
    seg.supports = 40 + i % 13;
    seg.flanges = i % 5;
    seg.drains = i % 3;
    return seg;
}

// The segments differ in name and fittings only; the calculation does not depend on the name,
// so segments with the same fittings share one calculation.
std::optional<models::CalcResult> calculate(const models::Segment& seg) {
    using Key = std::tuple<double, double, double, double, double>;
    static std::map<Key, models::CalcResult> done;
    const Key key{seg.length_mm, seg.valves, seg.supports, seg.flanges, seg.drains};
    auto found = done.find(key);
    if (found == done.end()) {
        auto calculated = models::calculate_pipe(seg);
        if (!calculated.ok()) {
            return std::nullopt;
        }
        found = done.emplace(key, *calculated.result).first;
    }
    models::CalcResult result = found->second;
    result.seg_used.name = seg.name;
    return result;
}

// `count` segments of 2.2 km pipe, each of which the calculation splits into 20 sections, with
// fittings spread over the sections.
Workload make_workload(int count) {
    Workload w;
    for (int i = 0; i < count; ++i) {
        const models::Segment seg = make_segment(i);
        auto result = calculate(seg);
        if (!result || result->sections != SECTIONS_PER_SEGMENT) {
            return {};
        }
        w.segments.push_back(seg);
        w.results.push_back(*result);
    }
    return w;
}

template <class Widget> void show(Widget& widget) {
    widget.setStyleSheet(app_stylesheet());
    widget.resize(1400, 700);
    widget.show();
    QApplication::processEvents();
}

bool prepared(benchmark::State& state, const Workload& w) {
    if (static_cast<int>(w.segments.size()) != state.range(0)) {
        state.SkipWithError("the workload does not split into 20 sections per segment");
        return false;
    }
    return true;
}

void BM_TTRTable_update_data(benchmark::State& state) {
    const Workload w = make_workload(static_cast<int>(state.range(0)));
    if (!prepared(state, w)) {
        return;
    }
    ui::TTRTable table;
    show(table);
    for (auto _ : state) {
        table.update_data(w.segments, w.results);
        QApplication::processEvents();
    }
    state.counters["rows"] = table.table->rowCount();
}
BENCHMARK(BM_TTRTable_update_data)
    ->Arg(30)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// The same texts the table shows, put into a plain QTableWidget item by item.
void BM_BareTableFill(benchmark::State& state) {
    const Workload w = make_workload(static_cast<int>(state.range(0)));
    if (!prepared(state, w)) {
        return;
    }
    std::vector<QStringList> rows;
    {
        ui::TTRTable source;
        source.update_data(w.segments, w.results);
        for (int r = 0; r < source.table->rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < ui::TTRTable::COLUMN_COUNT; ++c) {
                texts << source.cell_text(r, c);
            }
            rows.push_back(texts);
        }
    }
    // Shaped like the table on screen (same columns, widths and row colours, no row numbers), so
    // that the two paint the same area; only the table's own work differs.
    QTableWidget bare(0, ui::TTRTable::COLUMN_COUNT);
    bare.setAlternatingRowColors(true);
    bare.verticalHeader()->setVisible(false);
    for (int c = 0; c < ui::TTRTable::COLUMN_COUNT; ++c) {
        bare.horizontalHeader()->resizeSection(
            c, ui::TTRTable::DEFAULT_WIDTHS[static_cast<std::size_t>(c)]);
    }
    show(bare);
    for (auto _ : state) {
        bare.setRowCount(0);
        bare.setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const QStringList& texts = rows[static_cast<std::size_t>(r)];
            for (int c = 0; c < ui::TTRTable::COLUMN_COUNT; ++c) {
                bare.setItem(r, c, new QTableWidgetItem(texts.at(c)));
            }
        }
        QApplication::processEvents();
    }
    state.counters["rows"] = bare.rowCount();
}
BENCHMARK(BM_BareTableFill)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// A full table with its first row selected, as after opening.
struct FullTable {
    explicit FullTable(benchmark::State& state)
        : w(make_workload(static_cast<int>(state.range(0)))) {
        if (!prepared(state, w)) {
            return;
        }
        show(table);
        table.update_data(w.segments, w.results);
        QApplication::processEvents();
        ok = true;
    }
    Workload w;
    ui::TTRTable table;
    bool ok = false;
};

void BM_TTRTable_insert_segment(benchmark::State& state) {
    FullTable full(state);
    if (!full.ok) {
        return;
    }
    const models::Segment added = make_segment(7);
    const models::CalcResult result = *calculate(added);
    for (auto _ : state) {
        full.table.insert_segment(0, added, result);
        QApplication::processEvents();
        state.PauseTiming();
        full.table.remove_segment(0);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = full.table.table->rowCount();
}
BENCHMARK(BM_TTRTable_insert_segment)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// An edit that changes the section count (20 <-> 10), so that rows come and go as well.
void BM_TTRTable_replace_segment(benchmark::State& state) {
    FullTable full(state);
    if (!full.ok) {
        return;
    }
    const models::Segment shorter = make_segment(0, 1'100'000.0);
    const auto shorter_result = calculate(shorter);
    if (!shorter_result || shorter_result->sections == SECTIONS_PER_SEGMENT) {
        state.SkipWithError("the shorter segment does not change the section count");
        return;
    }
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        if (toggle) {
            full.table.replace_segment(0, shorter, *shorter_result);
        } else {
            full.table.replace_segment(0, full.w.segments[0], full.w.results[0]);
        }
        QApplication::processEvents();
    }
    state.counters["rows"] = full.table.table->rowCount();
}
BENCHMARK(BM_TTRTable_replace_segment)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

void BM_TTRTable_remove_segment(benchmark::State& state) {
    FullTable full(state);
    if (!full.ok) {
        return;
    }
    for (auto _ : state) {
        full.table.remove_segment(0);
        QApplication::processEvents();
        state.PauseTiming();
        full.table.insert_segment(0, full.w.segments[0], full.w.results[0]);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = full.table.table->rowCount();
}
BENCHMARK(BM_TTRTable_remove_segment)
    ->Arg(300)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// One segment inserted at the front and removed again while the cells of the first 400 rows are
// held as persistent indexes, as a screen reader that has read them holds them: every held cell
// moves with its row.
void BM_TTRTable_insert_remove_read_cells(benchmark::State& state) {
    FullTable full(state);
    if (!full.ok) {
        return;
    }
    std::vector<QPersistentModelIndex> held;
    const int rows = std::min(400, full.table.model->rowCount());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < ui::TTRTable::COLUMN_COUNT; ++c) {
            held.emplace_back(full.table.model->index(r, c));
        }
    }
    const models::Segment added = make_segment(7);
    const models::CalcResult result = *calculate(added);
    for (auto _ : state) {
        full.table.insert_segment(0, added, result);
        QApplication::processEvents();
        full.table.remove_segment(0);
        QApplication::processEvents();
    }
    state.counters["held"] = static_cast<double>(held.size());
}
BENCHMARK(BM_TTRTable_insert_remove_read_cells)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

// A click on a header in a full table: sorted by the heating power (numbers, largest first) or
// by the name (natural order), and back to the project's order, each timed on its own with the
// repaint. With `sections` 20 the table of 5 000 segments holds 100 000 rows; with 1, one row a
// segment, as most imported lines are.
void BM_TTRTable_sort_by_header(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int column = static_cast<int>(state.range(1));
    const bool long_segments = state.range(2) == SECTIONS_PER_SEGMENT;
    Workload w;
    for (int i = 0; i < count; ++i) {
        // Lengths spread so that the powers differ; the long ones split into 20 sections.
        const models::Segment seg =
            make_segment(i, long_segments ? 2'200'000.0 : 20'000.0 + 1000.0 * (i % 60));
        auto result = calculate(seg);
        if (!result) {
            state.SkipWithError("a segment of the workload was refused");
            return;
        }
        w.segments.push_back(seg);
        w.results.push_back(*result);
    }
    ui::TTRTable table;
    show(table);
    table.update_data(w.segments, w.results);
    table.select_segment(count / 2);
    QApplication::processEvents();
    const Qt::SortOrder order = column == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    for (auto _ : state) {
        table.sort_by(column, order);
        QApplication::processEvents();
        state.PauseTiming();
        table.sort_by(-1);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = table.table->rowCount();
}
BENCHMARK(BM_TTRTable_sort_by_header)
    ->ArgNames({"segments", "column", "sections"})
    ->Args({5000, 19, 1})
    ->Args({5000, 1, 1})
    ->Args({5000, 19, 20})
    ->Args({5000, 1, 20})
    ->Unit(benchmark::kMillisecond);

// Back to the project's order from a sorted table (the third click).
void BM_TTRTable_back_to_project_order(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Workload w;
    for (int i = 0; i < count; ++i) {
        const models::Segment seg = make_segment(i, 20'000.0 + 1000.0 * (i % 60));
        w.segments.push_back(seg);
        w.results.push_back(*calculate(seg));
    }
    ui::TTRTable table;
    show(table);
    table.update_data(w.segments, w.results);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        table.sort_by(19, Qt::DescendingOrder);
        QApplication::processEvents();
        state.ResumeTiming();
        table.sort_by(-1);
        QApplication::processEvents();
    }
    state.counters["rows"] = table.table->rowCount();
}
BENCHMARK(BM_TTRTable_back_to_project_order)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The table stores its column widths; keep them out of the user's settings.
    QTemporaryDir settings_dir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    QApplication app(argc, argv);
    ui::register_resources();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
