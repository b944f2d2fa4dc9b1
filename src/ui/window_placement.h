#pragma once

class QWidget;

namespace fervandix::ui {

// Centres the window's frame on the available area of the screen under the mouse pointer (the
// window's own screen when the pointer is on none).
// A frame larger than that area is placed at its top left corner, so that the title bar and the
// menu stay on the screen.
void center_on_cursor_screen(QWidget& window);

// Keeps the window within the available area of its screen: its minimum size is capped to that
// area (less the frame, when the window has one yet) and a larger window is shrunk to it.
void fit_to_screen(QWidget& window);

} // namespace fervandix::ui
