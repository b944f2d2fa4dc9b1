// The roof window for a look under a virtual display; not a test.
//   show_roof            a fresh window, open until it is closed (to be driven by hand)
//   show_roof DIR        the window with a few example segments; each page saved as a PNG in DIR,
//                        and their roof specification written there
#include "workspace_parts.h"

#include "exporters/excel_exporter.h"
#include "models/project_calculation.h"
#include "ui/resources.h"
#include "ui/roof_main_window.h"
#include "ui/roof_sizes_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStyleFactory>

#include "ui/segment_list.h"

#include <functional>

using namespace fervandix;

namespace {

void save(QWidget& w, const QString& dir, const QString& name) {
    QApplication::processEvents();
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(name + ".png"));
}

void add(ui::RoofMainWindow& w, const QString& name,
         const std::function<void(ui::RoofSizesPage&)>& fill) {
    auto* page = part<ui::RoofSizesPage>(w, "sizes_page");
    w.goto_page(0);
    page->name->setText(name);
    fill(*page);
    w.calculate();
}

} // namespace

int main(int argc, char** argv) {
    ui::register_resources();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ui::RoofMainWindow window;
    window.show();
    if (argc < 2) {
        return app.exec();
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    auto* page = part<ui::RoofSizesPage>(window, "sizes_page");
    auto* list = part<ui::SegmentList>(window, "segment_list");
    save(window, dir, "roof_input");
    page->segment_type->setCurrentIndex(ui::RoofSizesPage::TYPE_DRAINAGE);
    save(window, dir, "drainage_input");
    page->segment_type->setCurrentIndex(ui::RoofSizesPage::TYPE_ROOF);

    add(window, "Кровля", [](ui::RoofSizesPage&) {});
    add(window, "Кровля большая", [](ui::RoofSizesPage& p) {
        p.length_mm->setValue(40000);
        p.width_mm->setValue(2000);
    });
    add(window, "Водосток", [](ui::RoofSizesPage& p) {
        p.segment_type->setCurrentIndex(ui::RoofSizesPage::TYPE_DRAINAGE);
        p.downpipe_count->setValue(3);
    });
    add(window, "Желоб 250", [](ui::RoofSizesPage& p) {
        p.gutter_diameter->setValue(250);
        p.downpipe_count->setValue(2);
    });
    for (int row = 0; row < int(window.segments().size()); ++row) {
        list->list_widget->setCurrentRow(row);
        window.show_segment_result(row);
        save(window, dir, QString("result_%1").arg(row + 1));
    }
    // The roof specification workbook of all four, written into DIR as the export writes it
    // (templates from the "assets" folder beside the program or in the working folder).
    exporters::ExcelExporter(&window).export_roof_specification(
        window.segments(), models::calculate_roofs(window.segments()), dir);
    window.edit_segment(1);
    save(window, dir, "edit");
    return 0;
}
