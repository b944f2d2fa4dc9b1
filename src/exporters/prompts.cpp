/*
 * Puts questions, messages and file choices to the user through Qt's modal dialogs. `ask` is the
 * general question: it takes a list of buttons and answers with the index of the one clicked, or
 * -1. The two `ask_...` helpers build on it and turn the index into a yes or a `SaveChoice`, so
 * their button order and their reading of the answer belong together. Opening and saving a file
 * share `run_file_dialog`.
 */
#include "exporters/prompts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace fervandix::exporters {

namespace {

QMessageBox::Icon box_icon(Prompts::Icon icon) {
    // There is no `default` case, so compilers that check switches over enums can point out an
    // enumerator added later. The return after the switch serves `None`.
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Critical:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole box_role(Prompts::Role role) {
    switch (role) {
    case Prompts::Role::Accept:
        return QMessageBox::AcceptRole;
    case Prompts::Role::Reject:
        return QMessageBox::RejectRole;
    case Prompts::Role::Destructive:
        return QMessageBox::DestructiveRole;
    case Prompts::Role::Yes:
        return QMessageBox::YesRole;
    case Prompts::Role::No:
        return QMessageBox::NoRole;
    case Prompts::Role::Action:
        break;
    }
    return QMessageBox::ActionRole;
}

// An empty `filter`, `default_suffix` or `start` leaves Qt's own setting in place. The result is
// the picked path, or an empty string when the dialog was cancelled.
QString run_file_dialog(QWidget* parent, const QString& title, const QString& start,
                        const QString& filter, bool saving, const QString& default_suffix) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!filter.isEmpty()) {
        dialog.setNameFilter(filter);
    }
    if (!default_suffix.isEmpty()) {
        dialog.setDefaultSuffix(default_suffix);
    }
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        // A `start` that isn't an existing folder is read as a file path: "/docs/a.xlsx" opens
        // "/docs" and, when saving, fills in "a.xlsx". When opening a file the name part is
        // dropped.
        if (info.isDir()) {
            dialog.setDirectory(start);
        } else {
            dialog.setDirectory(info.absolutePath());
            if (saving) {
                dialog.selectFile(info.fileName());
            }
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().front();
}

} // namespace

void QtPrompts::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtPrompts::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void QtPrompts::critical(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

int QtPrompts::ask(QWidget* parent, const Question& question) {
    QMessageBox box(box_icon(question.icon), question.title, question.text, QMessageBox::NoButton,
                    parent);
    // Kept in the order of `question.buttons`, because the answer is an index into that list. The
    // box owns the buttons, so these pointers are good only while `box` lives.
    std::vector<QPushButton*> buttons;
    buttons.reserve(question.buttons.size());
    for (const Button& button : question.buttons) {
        buttons.push_back(box.addButton(button.text, box_role(button.role)));
    }
    // Turns an index into a button, or into null when it is out of range. With three buttons 0 to
    // 2 are valid, and -1 is how a caller asks for no default or escape button.
    const auto button_at = [&buttons](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < buttons.size()
                   ? buttons[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    if (QPushButton* button = button_at(question.default_button)) {
        box.setDefaultButton(button);
    }
    if (QPushButton* button = button_at(question.escape_button)) {
        box.setEscapeButton(button);
    }
    box.exec();
    // The clicked button is found by pointer, since the platform's style may lay the buttons out
    // in another order than they were added.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString QtPrompts::open_file(QWidget* parent, const QString& title, const QString& start,
                             const QString& filter) {
    return run_file_dialog(parent, title, start, filter, false, QString());
}

QString QtPrompts::save_file(QWidget* parent, const QString& title, const QString& start,
                             const QString& filter, const QString& default_suffix) {
    return run_file_dialog(parent, title, start, filter, true, default_suffix);
}

QString QtPrompts::folder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

// "Нет" is both the default and the escape button, so Enter and Escape decline. An answer of -1
// counts as no as well.
bool ask_yes_no(Prompts& prompts, QWidget* parent, const QString& title, const QString& text) {
    const int answer = prompts.ask(parent, {Prompts::Icon::Question,
                                            title,
                                            text,
                                            {{QStringLiteral("Да"), Prompts::Role::Yes},
                                             {QStringLiteral("Нет"), Prompts::Role::No}},
                                            1,
                                            1});
    return answer == 0;
}

// Enter saves and Escape cancels, so discarding takes a deliberate choice of its button.
SaveChoice ask_save_discard_cancel(Prompts& prompts, QWidget* parent, const QString& title,
                                   const QString& text) {
    const int answer =
        prompts.ask(parent, {Prompts::Icon::Question,
                             title,
                             text,
                             {{QStringLiteral("Сохранить"), Prompts::Role::Accept},
                              {QStringLiteral("Не сохранять"), Prompts::Role::Destructive},
                              {QStringLiteral("Отмена"), Prompts::Role::Reject}},
                             0,
                             2});
    switch (answer) {
    case 0:
        return SaveChoice::Save;
    case 1:
        return SaveChoice::Discard;
    // Covers "Отмена" and also -1, so an unanswered question discards nothing.
    default:
        return SaveChoice::Cancel;
    }
}

void report_save_failure(Prompts& prompts, QWidget* parent, bool locked, const QString& reason) {
    const QString title = QStringLiteral("Ошибка сохранения");
    if (locked) {
        prompts.critical(parent, title,
                         QStringLiteral("Не удалось сохранить файл, так как он открыт в другой "
                                        "программе.\nЗакройте файл и повторите попытку."));
    } else {
        prompts.critical(parent, title, QStringLiteral("Не удалось сохранить файл:\n") + reason);
    }
}

} // namespace fervandix::exporters
