#pragma once

#include <QGuiApplication>

namespace fervandix::ui {

// The wait cursor while long work runs on the window's thread (reading a large list, filling the
// table of thousands of segments). Released at the end of the scope, or earlier by release():
// before anything asks the user, since a message box under a wait cursor looks busy.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void release() {
        if (_held) {
            QGuiApplication::restoreOverrideCursor();
            _held = false;
        }
    }

  private:
    bool _held = true;
};

} // namespace fervandix::ui
