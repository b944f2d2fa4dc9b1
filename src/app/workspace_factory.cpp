/*
 * Turns a workspace mode into a new main window and returns it as a raw pointer that nothing here
 * deletes.
 */
#include "app/workspace_factory.h"

#include "project/project_reader.h"
#include "ui/main_window.h"
#include "ui/roof_main_window.h"

namespace fervandix::app {

ui::WorkspaceWindow* create_workspace(ui::WorkspaceMode mode, session::ProjectModel& project,
                                      std::shared_ptr<exporters::Prompts> prompts) {
    switch (mode) {
    case ui::WorkspaceMode::Roof:
        return new ui::RoofMainWindow(nullptr, std::move(prompts), &project);
    case ui::WorkspaceMode::Pipes:
        break;
    }
    // Stands outside the switch so that a value matching no case also gets a window.
    return new ui::MainWindow(nullptr, std::move(prompts), &project);
}

} // namespace fervandix::app
