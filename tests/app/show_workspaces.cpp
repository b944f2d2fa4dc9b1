// Both workspace windows in the states a user passes through, each grabbed as a PNG into the
// folder given as the first argument: the input pages, the result page with a few segments and
// the edit mode. Grabs under the offscreen platform are deterministic, so two builds can be
// compared pixel by pixel. Not a test.
#include "workspace_parts.h"

#include "config/constants.h"
#include "ui/main_window.h"
#include "ui/pages.h"
#include "ui/resources.h"
#include "ui/roof_main_window.h"
#include "ui/roof_sizes_page.h"
#include "ui/segment_list.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>

using namespace fervandix;

namespace {

// Two passes over the event queue, because handling the first batch of events can post more, such
// as a repaint after a layout; grabbing earlier could catch a page half laid out.
void save(QWidget& w, const QString& dir, const QString& name) {
    QApplication::processEvents();
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(name + ".png"));
}

// Each run of three presses of the next button goes through sizes, temperature and extra and adds
// one segment. Going back from the result lands on the sizes page, so the sequence can start again
// with a new name.
void pipes(const QString& dir) {
    ui::MainWindow w;
    const WorkspaceParts p(w);
    auto* sizes = part<ui::SizesPage>(w, "page_sizes");
    w.resize(1200, 820);
    w.show();
    save(w, dir, "pipe_sizes");
    p.btn_nav_next->click();
    save(w, dir, "pipe_temperature");
    p.btn_nav_next->click();
    save(w, dir, "pipe_extra");
    p.btn_nav_next->click();
    save(w, dir, "pipe_result_1");
    p.btn_nav_back->click();
    sizes->name->setText("Линия длинная");
    // 400000 mm is a line of 400 m, so the result page also shows a long segment beside two
    // others.
    sizes->length_mm->setValue(400000.0);
    for (int i = 0; i < 3; ++i)
        p.btn_nav_next->click();
    p.btn_nav_back->click();
    sizes->name->setText("Обратка");
    for (int i = 0; i < 3; ++i)
        p.btn_nav_next->click();
    save(w, dir, "pipe_result_3");
    // Row 1 counts from zero: it is "Линия длинная", the second of the three segments, that is
    // opened for editing.
    p.segment_list->list_widget->setCurrentRow(1);
    p.segment_list->btn_edit->click();
    save(w, dir, "pipe_edit_sizes");
    p.btn_nav_next->click();
    save(w, dir, "pipe_edit_temperature");
    p.btn_nav_next->click();
    save(w, dir, "pipe_edit_extra");
}

// The drainage type is selected once only for its picture and then set back, so the first
// calculated segment is a roof and the second a drainage with three downpipes.
void roofs(const QString& dir) {
    ui::RoofMainWindow w;
    const WorkspaceParts p(w);
    auto* page = part<ui::RoofSizesPage>(w, "sizes_page");
    w.resize(1200, 820);
    w.show();
    save(w, dir, "roof_input");
    page->segment_type->setCurrentIndex(ui::RoofSizesPage::TYPE_DRAINAGE);
    save(w, dir, "roof_drainage_input");
    page->segment_type->setCurrentIndex(ui::RoofSizesPage::TYPE_ROOF);
    page->name->setText("Кровля");
    p.btn_nav_next->click();
    save(w, dir, "roof_result_1");
    p.btn_nav_back->click();
    page->segment_type->setCurrentIndex(ui::RoofSizesPage::TYPE_DRAINAGE);
    page->downpipe_count->setValue(3);
    p.btn_nav_next->click();
    save(w, dir, "roof_result_2");
    // Row 0 is "Кровля", so the edit picture shows a roof although the input page was last set to
    // drainage.
    p.segment_list->list_widget->setCurrentRow(0);
    p.segment_list->btn_edit->click();
    save(w, dir, "roof_edit");
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, since that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    QStandardPaths::setTestModeEnabled(true);
    // Redirected before the windows are built, so that they neither pick up the user's own
    // settings nor write over them where Qt honours this path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ui::register_resources();
    QApplication app(argc, argv);
    // A fixed style keeps the desktop's own theme out of the pictures.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    pipes(dir);
    roofs(dir);
    return 0;
}
