#pragma once

class QWidget;

namespace fervandix::ui {

// Centres the window's frame on the available area of the screen under the mouse pointer (the
// window's own screen when the pointer is on none).
void center_on_cursor_screen(QWidget& window);

} // namespace fervandix::ui
