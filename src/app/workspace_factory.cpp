#include "app/workspace_factory.h"

#include "project/project_reader.h"
#include "ui/main_window.h"
#include "ui/roof_main_window.h"

namespace fervandix::app {

QMainWindow* create_workspace(const QString& mode, project::Project& project) {
    if (mode == QLatin1String("pipes")) {
        return new ui::MainWindow(nullptr, nullptr, &project.pipes);
    }
    if (mode == QLatin1String("roof")) {
        return new ui::RoofMainWindow(nullptr, &project.roofs);
    }
    return nullptr;
}

void show_list_from_start(QMainWindow* window) {
    if (auto* pipes = qobject_cast<ui::MainWindow*>(window)) {
        pipes->show_list_from_start();
    } else if (auto* roofs = qobject_cast<ui::RoofMainWindow*>(window)) {
        roofs->show_list_from_start();
    }
}

} // namespace fervandix::app
