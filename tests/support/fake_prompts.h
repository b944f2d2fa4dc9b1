#pragma once

#include "exporters/prompts.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

// The scripted user of every test that drives a window, an export or the application: records
// each box and dialog in order and answers from two queues. A question takes the next entry of
// `answers`, the text of the button to press ("" presses Escape), or its default button when
// none is queued. A file or folder dialog takes the next entry of `paths`; without one, or with
// an empty one, it is cancelled. Notices take no answer.
class FakePrompts : public fervandix::exporters::Prompts {
  public:
    struct Call {
        QString kind; // "information", "warning", "critical", "question", "open", "save", "folder"
        QString title;
        QString text; // the start path of a dialog
        Icon icon = Icon::None;
        QStringList buttons; // in the order given
        QString default_button;
        QString escape_button;
        QString answer; // the button pressed, or the path chosen
        QString filter; // of a file dialog
        QString suffix; // default suffix of a save dialog
        QWidget* parent = nullptr;
        bool parent_shown = false; // the parent was on the screen when the box came
        bool wait_cursor = false;  // a wait cursor stood over the box
    };

    QStringList answers;
    QStringList paths;
    std::vector<Call> calls;

    void information(QWidget* parent, const QString& title, const QString& text) override {
        notice("information", Icon::Information, parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override {
        notice("warning", Icon::Warning, parent, title, text);
    }
    void critical(QWidget* parent, const QString& title, const QString& text) override {
        notice("critical", Icon::Critical, parent, title, text);
    }

    int ask(QWidget* parent, const Question& question) override {
        Call call;
        call.kind = "question";
        call.title = question.title;
        call.text = question.text;
        call.icon = question.icon;
        call.parent = parent;
        call.parent_shown = parent != nullptr && parent->isVisible();
        call.wait_cursor = QGuiApplication::overrideCursor() != nullptr;
        for (const Button& button : question.buttons)
            call.buttons << button.text;
        call.default_button = call.buttons.value(question.default_button);
        call.escape_button = call.buttons.value(question.escape_button);
        int pressed = question.default_button;
        if (!answers.isEmpty()) {
            const QString wanted = answers.takeFirst();
            pressed = wanted.isEmpty() ? question.escape_button
                                       : static_cast<int>(call.buttons.indexOf(wanted));
        }
        call.answer = call.buttons.value(pressed);
        calls.push_back(call);
        return pressed >= 0 && pressed < call.buttons.size() ? pressed : -1;
    }

    QString open_file(QWidget* parent, const QString& title, const QString& start,
                      const QString& filter) override {
        return dialog("open", parent, title, start, filter, QString());
    }
    QString save_file(QWidget* parent, const QString& title, const QString& start,
                      const QString& filter, const QString& default_suffix = {}) override {
        return dialog("save", parent, title, start, filter, default_suffix);
    }
    QString folder(QWidget* parent, const QString& title, const QString& start) override {
        return dialog("folder", parent, title, start, QString(), QString());
    }

    int count(const QString& kind) const {
        int n = 0;
        for (const auto& call : calls)
            n += call.kind == kind ? 1 : 0;
        return n;
    }
    // The message boxes so far (notices and questions), without the file and folder dialogs.
    std::vector<Call> boxes() const {
        std::vector<Call> out;
        for (const auto& call : calls)
            if (call.kind != "open" && call.kind != "save" && call.kind != "folder")
                out.push_back(call);
        return out;
    }
    // The titles of the message boxes so far, joined by "|".
    QString titles() const {
        QStringList out;
        for (const auto& call : boxes())
            out << call.title;
        return out.join('|');
    }
    Call last_box() const {
        const auto all = boxes();
        return all.empty() ? Call{} : all.back();
    }

  private:
    void notice(const char* kind, Icon icon, QWidget* parent, const QString& title,
                const QString& text) {
        Call call;
        call.kind = kind;
        call.title = title;
        call.text = text;
        call.icon = icon;
        call.parent = parent;
        call.wait_cursor = QGuiApplication::overrideCursor() != nullptr;
        calls.push_back(call);
    }

    QString dialog(const char* kind, QWidget* parent, const QString& title, const QString& start,
                   const QString& filter, const QString& suffix) {
        Call call;
        call.kind = kind;
        call.title = title;
        call.text = start;
        call.parent = parent;
        call.filter = filter;
        call.suffix = suffix;
        call.answer = paths.isEmpty() ? QString() : paths.takeFirst();
        calls.push_back(call);
        return call.answer;
    }
};
