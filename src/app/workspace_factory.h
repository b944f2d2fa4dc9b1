#pragma once

#include <QString>

class QMainWindow;

namespace fervandix::app {

// The workspace window of a mode chosen in the start dialog ("pipes" or "roof"), or nothing for
// a mode this build does not offer. The window has a signal back_to_start() without arguments.
QMainWindow* create_workspace(const QString& mode);

} // namespace fervandix::app
