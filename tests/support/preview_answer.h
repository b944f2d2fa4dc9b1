#pragma once

#include "ui/line_list_dialog.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>

// Answers the line list preview when it opens: `answer` looks at it and presses a button (or
// not; the dialog is then closed here). Watches for as long as it lives.
class PreviewAnswer {
  public:
    explicit PreviewAnswer(std::function<void(fervandix::ui::LineListDialog&)> answer)
        : _answer(std::move(answer)) {
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
            auto* dialog =
                qobject_cast<fervandix::ui::LineListDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            _timer.stop();
            seen = true;
            _answer(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        _timer.start();
    }
    bool seen = false;

  private:
    std::function<void(fervandix::ui::LineListDialog&)> _answer;
    QTimer _timer;
};
