#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <memory>

class QApplication;
class QDialog;
class QSplashScreen;

namespace fervandix::app {

// Start-up and the top level of the program: the light look, the logo as splash, the
// disclaimer, the choice of calculation, and switching between the workspaces. The constructor
// creates the application object and performs the whole start-up; run() runs the event loop.
class AppController : public QObject {
    Q_OBJECT
  public:
    // `argc` must outlive the controller: the application object keeps a reference to it.
    AppController(int& argc, char** argv);
    ~AppController() override;

    // The event loop's result, or 0 at once when the user already declined before it started.
    int run();

    void show_disclaimer();
    void start_main();

    QApplication* app() const { return _app.get(); }
    // The workspace window that currently exists (shown or hidden), or nothing.
    QMainWindow* window() const { return _window; }
    QSplashScreen* splash() const { return _splash; }

  public slots:
    void return_to_start_dialog();

  private:
    void _setup_light_theme();
    // Ends the program. Before the event loop runs, Qt would ignore quit(), so the refusal is
    // remembered and run() returns without entering the loop.
    void _quit();
    // Runs a dialog of the controller. Hiding or closing it must not count as the last window
    // closing: the workspace may be hidden behind it, and the controller decides what follows.
    int _exec_dialog(QDialog& dialog);

    std::unique_ptr<QApplication> _app;
    QPointer<QMainWindow> _window;
    QSplashScreen* _splash = nullptr;
    bool _quit_requested = false;
};

} // namespace fervandix::app
