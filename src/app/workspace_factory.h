#pragma once

#include <QString>

class QMainWindow;

namespace fervandix::project {
struct Project;
}

namespace fervandix::app {

// The workspace window of a mode chosen in the start dialog ("pipes" or "roof") on its list of
// `project`, or nothing for a mode this build does not offer. The window has the signals
// back_to_start() and project_changed() without arguments.
QMainWindow* create_workspace(const QString& mode, project::Project& project);

// Shows the window's list as on opening a project: the first segment's result, or the first
// page when the list is empty.
void show_list_from_start(QMainWindow* window);

} // namespace fervandix::app
