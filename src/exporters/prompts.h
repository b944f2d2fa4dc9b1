#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace fervandix::exporters {

// Everything the user interface asks of the user or tells them in a box: notices, questions
// with their buttons, and the choice of a file or a folder. The windows, the exports and the
// application go through this one interface, so that all of them run headless in tests with one
// scripted stand-in.
class Prompts {
  public:
    enum class Icon { None, Information, Warning, Critical, Question };
    // What a button of a question stands for; the platform orders the row by it.
    enum class Role { Accept, Reject, Destructive, Action, Yes, No };
    struct Button {
        QString text;
        Role role = Role::Action;
    };
    struct Question {
        Icon icon = Icon::Question;
        QString title;
        QString text;
        std::vector<Button> buttons;
        int default_button = -1; // index into buttons; -1: none
        int escape_button = -1;  // what Escape and closing the box answer; -1: none
    };

    Prompts() = default;
    virtual ~Prompts() = default;
    Prompts(const Prompts&) = delete;
    Prompts& operator=(const Prompts&) = delete;

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // The index of the button pressed, or -1 when the box was closed without one.
    virtual int ask(QWidget* parent, const Question& question) = 0;

    // File dialogs: the chosen path, or an empty text when cancelled. `filter` is given as
    // "Name (*.ext);;All files (*.*)". `start` is a folder, or a file whose folder is opened and,
    // when saving, whose name is proposed. A save dialog appends `default_suffix` (without the
    // dot, empty for none) to a name typed without an extension.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& start,
                              const QString& filter) = 0;
    virtual QString save_file(QWidget* parent, const QString& title, const QString& start,
                              const QString& filter, const QString& default_suffix = {}) = 0;
    // The chosen folder, or an empty text when cancelled.
    virtual QString folder(QWidget* parent, const QString& title, const QString& start) = 0;
};

// The modal Qt message boxes and file dialogs.
class QtPrompts final : public Prompts {
  public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    int ask(QWidget* parent, const Question& question) override;
    QString open_file(QWidget* parent, const QString& title, const QString& start,
                      const QString& filter) override;
    QString save_file(QWidget* parent, const QString& title, const QString& start,
                      const QString& filter, const QString& default_suffix = {}) override;
    QString folder(QWidget* parent, const QString& title, const QString& start) override;
};

// "Да" and "Нет" with a question mark, "Нет" the default and the answer to Escape; true only for
// "Да".
bool ask_yes_no(Prompts& prompts, QWidget* parent, const QString& title, const QString& text);

// The question before unsaved work would be left: "Сохранить", "Не сохранять" or "Отмена",
// "Сохранить" the default, Escape cancelling.
enum class SaveChoice { Save, Discard, Cancel };
SaveChoice ask_save_discard_cancel(Prompts& prompts, QWidget* parent, const QString& title,
                                   const QString& text);

// The "Ошибка сохранения" box of a file that could not be written: its own words when the file
// is held by another program (`locked`, the file layer's ErrorKind::Locked), otherwise the reason
// as the file layer words it (no rights to the folder, a read-only disk, a full disk, ...). The
// exports and the project's "Сохранить" show the same box.
void report_save_failure(Prompts& prompts, QWidget* parent, bool locked, const QString& reason);

} // namespace fervandix::exporters
