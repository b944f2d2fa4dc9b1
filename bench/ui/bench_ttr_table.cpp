// Rebuilding the calculation table after an edit, against the floor set by a bare QTableWidget
// receiving the very same texts. Both widgets are shown, carry the application style sheet and
// get their pending paint events handled inside the timed loop, as in the running program.

#include "config/constants.h"
#include "models/safe_calculation.h"
#include "ui/resources.h"
#include "ui/ttr_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>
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

// `count` segments of 2.2 km pipe, each of which the calculation splits into 20 sections, with
// fittings spread over the sections.
Workload make_workload(int count) {
    Workload w;
    for (int i = 0; i < count; ++i) {
        models::Segment seg = models::default_segment("Участок " + std::to_string(i + 1));
        seg.length_mm = 2'200'000.0;
        seg.valves = i % 7;
        seg.supports = 40 + i % 13;
        seg.flanges = i % 5;
        seg.drains = i % 3;
        auto calculated = models::calculate_pipe(seg);
        if (!calculated.ok()) {
            return {};
        }
        w.segments.push_back(seg);
        w.results.push_back(*calculated.result);
    }
    return w;
}

bool has_expected_rows(const Workload& w, int count) {
    if (static_cast<int>(w.results.size()) != count) {
        return false;
    }
    for (const auto& r : w.results) {
        if (r.sections != SECTIONS_PER_SEGMENT) {
            return false;
        }
    }
    return true;
}

template <class Widget> void show(Widget& widget) {
    widget.setStyleSheet(app_stylesheet());
    widget.resize(1400, 700);
    widget.show();
    QApplication::processEvents();
}

void BM_TTRTable_update_data(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Workload w = make_workload(count);
    if (!has_expected_rows(w, count)) {
        state.SkipWithError("the workload does not split into 20 sections per segment");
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
BENCHMARK(BM_TTRTable_update_data)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The same texts the table shows, put into a plain QTableWidget item by item.
void BM_BareTableFill(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Workload w = make_workload(count);
    if (!has_expected_rows(w, count)) {
        state.SkipWithError("the workload does not split into 20 sections per segment");
        return;
    }
    std::vector<QStringList> rows;
    {
        ui::TTRTable source;
        source.update_data(w.segments, w.results);
        for (int r = 0; r < source.table->rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < ui::TTRTable::COLUMN_COUNT; ++c) {
                texts << source.table->item(r, c)->text();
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
