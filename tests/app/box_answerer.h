#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>
#include <vector>

// Answers the modal message boxes of the code under test, in order: each scripted answer is the
// text of the button to press ("" presses Escape). Records every box it saw.
class BoxAnswerer : public QObject {
  public:
    explicit BoxAnswerer(QStringList answers = {}) : answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer_.start(10);
    }

    struct Box {
        QString title;
        QString text;
        QStringList buttons;
        QString default_button;
    };
    std::vector<Box> boxes;
    QStringList answers_;

    QString titles() const {
        QStringList out;
        for (const auto& box : boxes)
            out << box.title;
        return out.join('|');
    }

  private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box == last_)
            return;
        last_ = box;
        Box seen{box->windowTitle(),
                 box->text(),
                 {},
                 box->defaultButton() != nullptr ? box->defaultButton()->text() : QString()};
        QAbstractButton* target = nullptr;
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text();
            if (!answer.isEmpty() && button->text() == answer)
                target = button;
        }
        boxes.push_back(seen);
        if (target != nullptr) {
            target->click();
        } else if (answer.isEmpty() && box->escapeButton() != nullptr) {
            box->escapeButton()->click();
        } else {
            box->reject();
        }
    }

    QTimer timer_;
    // A box made later may reuse the address of one already answered; the guard tells them
    // apart.
    QPointer<QMessageBox> last_;
};
