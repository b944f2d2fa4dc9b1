#include "app/workspace_factory.h"

#include "ui/main_window.h"
#include "ui/roof_main_window.h"

namespace fervandix::app {

QMainWindow* create_workspace(const QString& mode) {
    if (mode == QLatin1String("pipes")) {
        return new ui::MainWindow();
    }
    if (mode == QLatin1String("roof")) {
        return new ui::RoofMainWindow();
    }
    return nullptr;
}

} // namespace fervandix::app
