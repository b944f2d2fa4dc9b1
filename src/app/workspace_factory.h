#pragma once

#include "ui/workspace_mode.h"

#include <memory>

namespace fervandix::exporters {
class Prompts;
}
namespace fervandix::session {
class ProjectModel;
}
namespace fervandix::ui {
class WorkspaceWindow;
}

namespace fervandix::app {

// The workspace window of `mode` on its list of `project`, asking and telling the user through
// `prompts`.
ui::WorkspaceWindow* create_workspace(ui::WorkspaceMode mode, session::ProjectModel& project,
                                      std::shared_ptr<exporters::Prompts> prompts);

} // namespace fervandix::app
