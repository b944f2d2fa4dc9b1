// Shows the start-up dialogs and the three pipe input pages with the application style, and
// saves each as a PNG into the folder given as the first argument. For looking at them under a
// virtual display; not a test.
#include "config/constants.h"
#include "ui/dialogs.h"
#include "ui/pages.h"
#include "ui/resources.h"
#include "ui/start_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTimer>

using namespace fervandix;

namespace {

void save(QWidget& w, const QString& dir, const QString& name) {
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(name + ".png"));
}

} // namespace

int main(int argc, char** argv) {
    ui::register_resources();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    app.setStyleSheet(
        QString::fromUtf8(config::APP_STYLESHEET.data(), qsizetype(config::APP_STYLESHEET.size())));

    ui::DisclaimerDialog disclaimer;
    save(disclaimer, dir, "disclaimer");
    ui::StartDialog start;
    save(start, dir, "start");

    // The pages at the window's narrowest width, as the pipe window shows them.
    const QSize size(config::WINDOW_MIN_WIDTH - 20, 560);
    ui::SizesPage sizes;
    sizes.resize(size);
    sizes.name->setFocus();
    save(sizes, dir, "sizes");
    ui::TemperaturePage temperature;
    temperature.resize(size);
    save(temperature, dir, "temperature");
    ui::ExtraParamsPage extra;
    extra.resize(size);
    extra.two_strands_one_run_chk->setChecked(true);
    extra.strands_combo->setCurrentText("3");
    save(extra, dir, "extra");
    if (argc > 2) { // keep the last window open for a screen shot of the whole display
        QTimer::singleShot(3000, &app, &QApplication::quit);
        return app.exec();
    }
    return 0;
}
