/*
 * Places and sizes a window on the screen under the mouse pointer, or on its own screen when there
 * is none there, and does nothing when neither is known.
 */
#include "ui/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace fervandix::ui {

namespace {

QScreen* cursor_screen(const QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : window.screen();
}

} // namespace

void center_on_cursor_screen(QWidget& window) {
    QScreen* screen = cursor_screen(window);
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(available.center());
    // A frame 1200 wide on an area 1000 wide starting at 0 would begin near -100; this puts its
    // left edge back at 0.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    window.move(frame.topLeft());
}

void fit_to_screen(QWidget& window) {
    QScreen* screen = cursor_screen(window);
    if (screen == nullptr) {
        return;
    }
    // Before the window has a frame both sizes are equal and the difference is zero.
    const QSize frame_extra = window.frameGeometry().size() - window.geometry().size();
    const QSize room = (screen->availableGeometry().size() - frame_extra).expandedTo(QSize(1, 1));
    // The minimum is lowered first, since the resize below could not go under it.
    window.setMinimumSize(window.minimumSize().boundedTo(room));
    if (window.width() > room.width() || window.height() > room.height()) {
        window.resize(window.size().boundedTo(room));
    }
}

} // namespace fervandix::ui
