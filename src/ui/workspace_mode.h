#pragma once

namespace fervandix::ui {

// The two workspaces the start dialog offers: pipelines, and roofs with their drainage.
enum class WorkspaceMode { Pipes, Roof };

} // namespace fervandix::ui
