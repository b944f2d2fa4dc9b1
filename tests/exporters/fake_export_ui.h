#pragma once

#include "exporters/export_ui.h"

#include <QString>
#include <QStringList>

#include <vector>

// Scripted stand-in for the export dialogs: answers the save dialogs from a queue (an empty
// answer cancels) and records every dialog and box in order.
class FakeExportUi : public fervandix::exporters::ExportUi {
  public:
    struct Call {
        QString kind; // "dialog", "warning" or "critical"
        QString title;
        QString text; // the suggested path for a dialog
        QString filter;
        QWidget* parent = nullptr;
    };

    QStringList answers;
    std::vector<Call> calls;

    QString save_file_name(QWidget* parent, const QString& title, const QString& suggested_path,
                           const QString& filter) override {
        calls.push_back({"dialog", title, suggested_path, filter, parent});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        calls.push_back({"warning", title, text, {}, parent});
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        calls.push_back({"critical", title, text, {}, parent});
    }

    int count(const QString& kind) const {
        int n = 0;
        for (const auto& call : calls)
            n += call.kind == kind ? 1 : 0;
        return n;
    }
};
