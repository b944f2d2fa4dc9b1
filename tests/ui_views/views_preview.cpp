// A window with the result panel, the segment list and the calculation table filled from real
// calculations, under the application style sheet: one long segment that splits into several
// heating sections, one that no cable can heat, and a roof-style panel with several downpipes.
// With a file name argument it saves a screenshot of the window there and quits.

#include "config/constants.h"
#include "models/safe_calculation.h"
#include "ui/resources.h"
#include "ui/result_panel.h"
#include "ui/segment_list.h"
#include "ui/ttr_table.h"
#include "utils/number_format.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

using namespace fervandix;

namespace {

// The keys are the panel's names for its fields. The roof panel in main passes a subset of the
// same keys by hand, so a key renamed here has to change there too.
ResultPanel::PanelMetrics panel_values(const models::CalcResult& r) {
    return {{"sections", r.sections},     {"loss", r.loss},
            {"loss_lin", r.loss_lin},     {"mark", r.formatted_cable},
            {"power", r.power_per_meter}, {"heat", r.heat_power},
            {"length", r.length_total},   {"breaker", r.breaker_nominal},
            {"opt_note", r.opt_note}};
}

// Lengths are held in millimetres and shown in metres: the 400000.0 set in main comes out as
// "400.0 м".
ResultPanel::PanelDetails panel_details(const models::Segment& s) {
    const auto one = [](double v) { return QString::fromStdString(numfmt::fixed(v, 1)); };
    return {{"Диаметр трубы", one(s.diameter_mm) + " мм"},
            {"Длина участка", one(s.length_mm / 1000.0) + " м"},
            {"Изоляция", QString::fromStdString(s.ins_material)},
            {"Толщина изоляции", one(s.ins_thick_mm) + " мм"},
            {"Поддерживаемая температура", one(s.t_req) + " °C"}};
}

} // namespace

int main(int argc, char** argv) {
    // Declared before the application and the widgets, so it is destroyed after them and the
    // folder outlives whatever they still write on closing.
    QTemporaryDir settings_dir; // the preview never touches the user's column widths
    QStandardPaths::setTestModeEnabled(true);
    // setPath has no effect on QSettings objects that already exist, so it has to run before any
    // widget is built.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    QApplication app(argc, argv);
    ui::register_resources();
    const std::string_view sheet = config::APP_STYLESHEET;
    // A string_view need not end in a zero byte, so the length is passed along with the pointer.
    app.setStyleSheet(QString::fromUtf8(sheet.data(), static_cast<qsizetype>(sheet.size())));

    models::Segment split = models::default_segment("Участок 1");
    split.length_mm = 400000.0;
    split.valves = 5;
    split.supports = 40;
    split.flanges = 3;
    split.drains = 2;
    models::Segment failing = models::default_segment("Участок 2");
    failing.t_req = 500.0;
    const std::vector<models::Segment> segments{split, failing};
    std::vector<models::CalcResult> results;
    for (const auto& s : segments) {
        const auto calculated = models::calculate_pipe(s);
        // Failing here ends the program with code 1 before a window exists. The segment at 500 °C
        // must therefore still return a result, one that says no cable fits, and not an error.
        if (!calculated.ok()) {
            qWarning("%s", calculated.error.c_str());
            return 1;
        }
        // Results keep the order of the segments: results[0] belongs to split and results[1] to
        // failing, which the panels and the table below rely on.
        results.push_back(*calculated.result);
    }

    // The window lives on the stack and owns the widgets created with new below. Being declared
    // after the application, it is destroyed before it, as Qt requires of widgets.
    QWidget window;
    window.setWindowTitle("Результаты");
    auto* root = new QVBoxLayout(&window);
    auto* top = new QHBoxLayout();
    root->addLayout(top, 3);

    auto* left = new QVBoxLayout();
    auto* list = new ui::SegmentList(&window);
    list->update_list({"Участок 1", "Участок 2"});
    left->addWidget(list, 1);
    // Nothing reads the check box, the spin box or the combo box; they are here to show how the
    // style sheet draws them.
    auto* check = new QCheckBox("Две нити в одной линии", &window);
    check->setChecked(true);
    auto* spin = new QDoubleSpinBox(&window);
    spin->setRange(-60.0, 300.0);
    spin->setValue(20.0);
    auto* combo = new QComboBox(&window);
    combo->addItems({"Термопласт", "Фторполимер"});
    left->addWidget(check);
    left->addWidget(spin);
    left->addWidget(combo);
    top->addLayout(left, 1);

    auto* split_panel = new ResultPanel(&window);
    split_panel->set_pipeline_mode(true);
    split_panel->set_title("Участок 1");
    split_panel->update_metrics(panel_values(results[0]));
    split_panel->populate_details(panel_details(split));
    top->addWidget(split_panel, 2);

    auto* failed_panel = new ResultPanel(&window);
    failed_panel->set_pipeline_mode(true);
    failed_panel->set_title("Участок 2");
    failed_panel->update_metrics(panel_values(results[1]));
    failed_panel->populate_details(panel_details(failing));
    top->addWidget(failed_panel, 2);

    auto* roof_panel = new ResultPanel(&window);
    roof_panel->set_pipeline_mode(false);
    roof_panel->set_title("Кровля 1");
    // These values are typed in, not calculated. Power and length carry two figures in one text,
    // while heat stays a number; loss, linear loss and breaker are left out.
    roof_panel->update_metrics({{"sections", 2},
                                {"mark", "30КРЛ2-ВТ"},
                                {"power", "30.00 / 40.00"},
                                {"heat", 2460.0},
                                {"length", "48.0 / 12.5"},
                                {"opt_note", "—"}});
    roof_panel->populate_details({{"Водостоки", "2 шт."}});
    top->addWidget(roof_panel, 2);

    auto* table = new ui::TTRTable(&window);
    // A failed calculation that still names a cable shows its rows in red.
    models::CalcResult unsuccessful = results[0];
    // This changes a copy that keeps the cable mark of results[0]. The original stays successful
    // and goes into the same table as the first row.
    unsuccessful.success = false;
    unsuccessful.sections = 2;
    models::Segment third = split;
    third.name = "Участок 3";
    // Segments and results are matched by position, so both lists need the same length and order.
    table->update_data({split, failing, third}, {results[0], results[1], unsuccessful});
    root->addWidget(table, 2);

    window.resize(1580, 980);
    window.show();

    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        // The half second lets the event loop lay out and paint the window before it is grabbed.
        // The path is captured by value because the local variable is gone when the timer fires;
        // the window lives until exec returns.
        QTimer::singleShot(500, &window, [&window, path] {
            window.grab().save(path);
            QApplication::quit();
        });
    }
    return app.exec();
}
