#include "app/workspace_factory.h"

#include "ui/main_window.h"

namespace fervandix::app {

QMainWindow* create_workspace(const QString& mode) {
    if (mode == QLatin1String("pipes")) {
        return new ui::MainWindow();
    }
    return nullptr;
}

} // namespace fervandix::app
