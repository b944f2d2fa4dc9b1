#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

// Answers the modal message boxes that open while it lives: each box is recorded and answered
// with the next text of `answers` (the button of that text is clicked), or with its default
// button when no answer is queued. Single-shot timers look for the box, so the box's own event
// loop is running when it is answered.
class MessageBoxes : public QObject {
  public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons; // in the order the box lays them out
        QString default_button;
        QString clicked;
    };

    explicit MessageBoxes(QStringList queued = {}) : answers(std::move(queued)) { _arm(); }

    QStringList answers;
    std::vector<Seen> seen;

    const Seen& last() const { return seen.back(); }
    QStringList titles() const {
        QStringList out;
        for (const auto& s : seen)
            out << s.title;
        return out;
    }

  private:
    void _arm() {
        QTimer::singleShot(5, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box != nullptr && box->isVisible() && box != _answered) {
                _answer(box);
            }
            _arm();
        });
    }

    void _answer(QMessageBox* box) {
        _answered = box;
        Seen s;
        s.title = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        for (QAbstractButton* b : buttons)
            s.buttons << b->text();
        if (box->defaultButton() != nullptr)
            s.default_button = box->defaultButton()->text();
        QAbstractButton* click = box->defaultButton();
        if (!answers.isEmpty()) {
            const QString wanted = answers.takeFirst();
            click = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == wanted)
                    click = b;
        }
        if (click == nullptr && !box->buttons().isEmpty())
            click = box->buttons().front();
        s.clicked = click != nullptr ? click->text() : QString();
        seen.push_back(s);
        if (click != nullptr)
            click->click();
        else
            box->close();
    }

    QPointer<QMessageBox> _answered;
};
