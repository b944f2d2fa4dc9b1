/*
 * Looks up widgets of a window by object name and gathers the ones both workspaces share, so that
 * a test can press and read them through typed pointers. Each lookup goes through one helper that
 * ends the process when nothing matches, so a constructed set of parts holds no null pointer. The
 * window keeps its widgets; the set must not be used once the window is gone.
 */
#pragma once

#include "ui/result_panel.h"
#include "ui/segment_list.h"

#include <QObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QtGlobal>

// A part of a window found by its object name; a missing part ends the test run at once.
template <class T> T* part(const QObject& window, const char* name) {
    // findChild searches the whole tree below the window and wants both the name and the type to
    // match, so a widget of another class under this name counts as missing.
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("the window has no part named %s", name);
    return found;
}

// The parts both workspaces show, as the tests press and read them.
struct WorkspaceParts {
    explicit WorkspaceParts(const QObject& window)
        : stack(part<QStackedWidget>(window, "stack")),
          btn_sizes(part<QPushButton>(window, "btn_sizes")),
          btn_result(part<QPushButton>(window, "btn_result")),
          btn_back_to_start(part<QPushButton>(window, "btn_back_to_start")),
          btn_nav_back(part<QPushButton>(window, "btn_nav_back")),
          btn_nav_next(part<QPushButton>(window, "btn_nav_next")),
          btn_cancel_changes(part<QPushButton>(window, "btn_cancel_changes")),
          btn_save_changes(part<QPushButton>(window, "btn_save_changes")),
          btn_how_obtained(part<QPushButton>(window, "btn_how_obtained")),
          btn_download_spec(part<QPushButton>(window, "btn_download_spec")),
          segment_list(part<fervandix::ui::SegmentList>(window, "segment_list")),
          result_panel(part<ResultPanel>(window, "result_panel")) {}

    QStackedWidget* stack;
    QPushButton* btn_sizes;
    QPushButton* btn_result;
    QPushButton* btn_back_to_start;
    QPushButton* btn_nav_back;
    QPushButton* btn_nav_next;
    QPushButton* btn_cancel_changes;
    QPushButton* btn_save_changes;
    QPushButton* btn_how_obtained;
    QPushButton* btn_download_spec;
    fervandix::ui::SegmentList* segment_list;
    ResultPanel* result_panel;
};
