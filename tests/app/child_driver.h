#pragma once

// Small pieces shared by the tests that drive the real program in a child process: a line to
// the parent, and the dialog or workspace window currently up.

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace child_driver {

// One line on standard output, flushed at once so that the parent sees it before a kill.
inline void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The visible modal dialog with this title, or nothing.
inline QDialog* modal_titled(const QString& title) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == title ? dialog
                                                                                      : nullptr;
}

// The workspace window that is shown, or nothing.
inline QMainWindow* visible_workspace() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w); main != nullptr && main->isVisible())
            return main;
    }
    return nullptr;
}

} // namespace child_driver
