#include "app/app_controller.h"

#include "app/workspace_factory.h"
#include "config/constants.h"
#include "ui/dialogs.h"
#include "ui/resources.h"
#include "ui/start_dialog.h"
#include "utils/resource_utils.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSplashScreen>
#include <QString>
#include <QStyleFactory>
#include <QTimer>

namespace fervandix::app {

namespace {

constexpr int SPLASH_HEIGHT = 260;

// The workspace signal that leads back to the choice of calculation; every workspace window
// declares it, whatever its class.
QMetaMethod back_to_start_signal(const QObject* window) {
    const QMetaObject* meta = window->metaObject();
    const int index = meta->indexOfSignal("back_to_start()");
    return index >= 0 ? meta->method(index) : QMetaMethod();
}

} // namespace

AppController::AppController(int& argc, char** argv) {
    _app = std::make_unique<QApplication>(argc, argv);
    ui::install_qt_translations();
    _app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    _setup_light_theme();

    const auto logo = utils::get_logo_path();
    QPixmap pixmap;
    if (logo && !logo->empty()) {
        pixmap = QPixmap(QString::fromStdU16String(logo->u16string()));
    }
    if (pixmap.isNull()) {
        show_disclaimer();
        return;
    }

    QApplication::setWindowIcon(QIcon(pixmap));
    _splash = new QSplashScreen(pixmap.scaledToHeight(SPLASH_HEIGHT, Qt::SmoothTransformation));
    _splash->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    _splash->setWindowFlag(Qt::FramelessWindowHint, true);
    _splash->show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = _splash->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        _splash->move(frame.topLeft());
    }
    QApplication::processEvents();
    QTimer::singleShot(config::SPLASH_MS, this, &AppController::show_disclaimer);
}

AppController::~AppController() {
    delete _window;
    delete _splash;
    // The application object goes last, after every widget.
}

void AppController::_setup_light_theme() {
    _app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 255));
    palette.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    QApplication::setPalette(palette);
}

int AppController::run() {
    if (_quit_requested) {
        return 0;
    }
    return QApplication::exec();
}

void AppController::_quit() {
    _quit_requested = true;
    QApplication::quit();
}

int AppController::_exec_dialog(QDialog& dialog) {
    const bool quit_on_last = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = dialog.exec();
    QApplication::setQuitOnLastWindowClosed(quit_on_last);
    return result;
}

void AppController::show_disclaimer() {
    if (_splash != nullptr) {
        _splash->close();
        _splash->deleteLater();
        _splash = nullptr;
    }
    ui::DisclaimerDialog disclaimer;
    if (_exec_dialog(disclaimer) == QDialog::Accepted) {
        start_main();
    } else {
        _quit();
    }
}

void AppController::start_main() {
    QString mode;
    {
        ui::StartDialog dialog;
        const int result = _exec_dialog(dialog);
        if (result == QDialog::Accepted && dialog.result_mode()) {
            mode = *dialog.result_mode();
        }
    }
    if (mode.isEmpty()) {
        if (_window) {
            _window->show();
        } else {
            _quit();
        }
        return;
    }

    if (_window) {
        const QMetaMethod signal = back_to_start_signal(_window);
        if (signal.isValid()) {
            QObject::disconnect(_window, signal, nullptr, QMetaMethod());
        }
        QMainWindow* old = _window;
        _window = nullptr;
        // Closing the old window must not end the program: the new one is not shown yet.
        const bool quit_on_last = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        old->close();
        QApplication::setQuitOnLastWindowClosed(quit_on_last);
        delete old;
    }

    _window = create_workspace(mode);
    if (_window) {
        const QMetaMethod signal = back_to_start_signal(_window);
        const QMetaMethod slot =
            metaObject()->method(metaObject()->indexOfSlot("return_to_start_dialog()"));
        if (signal.isValid() && slot.isValid()) {
            QObject::connect(_window, signal, this, slot);
        }
        _window->show();
    } else {
        // Only the start dialog's two modes exist; anything else ends like a declined choice.
        _quit();
    }
}

void AppController::return_to_start_dialog() {
    if (_window) {
        _window->hide();
    }
    QTimer::singleShot(0, this, &AppController::start_main);
}

} // namespace fervandix::app
