#include "ui/job_runner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>

namespace fervandix::ui {

namespace {

// How long a job runs before its progress shows: shorter jobs come and go without a flash.
constexpr int SHOW_AFTER_MS = 500;
constexpr int POLL_MS = 40;

// Keeps the user's input away from `window` while a job runs on its project, also before the
// progress dialog shows (which then blocks it as a modal dialog does): clicks, keys, the wheel
// and closing wait; painting and moving go on.
class InputBlocker final : public QObject {
  public:
    explicit InputBlocker(QWidget* window) : _window(window) {
        if (_window != nullptr)
            qApp->installEventFilter(this);
    }
    ~InputBlocker() override {
        if (_window != nullptr)
            qApp->removeEventFilter(this);
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != _window)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

  private:
    QWidget* _window;
};

std::function<void(JobControl&)>& job_watcher() {
    static std::function<void(JobControl&)> watcher;
    return watcher;
}

} // namespace

std::function<void(JobControl&)> set_job_watcher(std::function<void(JobControl&)> watcher) {
    return std::exchange(job_watcher(), std::move(watcher));
}

void JobControl::report(long long done, long long total, const QString& text) {
    const std::lock_guard lock(_mutex);
    _state = {done, total, text};
}

JobControl::State JobControl::state() const {
    const std::lock_guard lock(_mutex);
    return _state;
}

QString time_left_text(double elapsed_seconds, long long done, long long total) {
    // A guess from the first few per cent or the first second would jump about.
    if (done <= 0 || total <= 0 || done >= total || elapsed_seconds < 1.0 || done * 20 < total) {
        return {};
    }
    const double left =
        elapsed_seconds * static_cast<double>(total - done) / static_cast<double>(done);
    if (left < 60.0) {
        return QStringLiteral("осталось около %1 с").arg(std::max(1, int(std::lround(left))));
    }
    return QStringLiteral("осталось около %1 мин").arg(int(std::lround(left / 60.0)));
}

bool run_job(QWidget* parent, const QString& title, const std::function<void(JobControl&)>& work) {
    const InputBlocker blocker(parent != nullptr ? parent->window() : nullptr);
    JobControl control;
    std::atomic<bool> finished{false};
    QElapsedTimer clock;
    clock.start();

    QProgressDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setLabelText(title);
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(SHOW_AFTER_MS);
    dialog.setRange(0, 0);
    dialog.setMinimumWidth(420);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&control] { control.cancel(); });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(POLL_MS);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load()) {
            loop.quit();
            return;
        }
        const JobControl::State state = control.state();
        if (state.total > 0) {
            // The dialog's range is an int: large totals are scaled.
            const double share = static_cast<double>(state.done) / static_cast<double>(state.total);
            dialog.setRange(0, 1000);
            dialog.setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 999.0));
        }
        QString label = state.text.isEmpty() ? title : state.text;
        if (control.cancelled()) {
            label = QStringLiteral("Остановка…");
        } else if (const QString left =
                       time_left_text(clock.elapsed() / 1000.0, state.done, state.total);
                   !left.isEmpty()) {
            label += QStringLiteral("\n") + left;
        }
        dialog.setLabelText(label);
        // A range of (0, 0) never reaches the dialog's own timer: it is shown here.
        if (!dialog.isVisible() && clock.elapsed() >= SHOW_AFTER_MS && !control.cancelled()) {
            dialog.show();
        }
    });

    if (const auto& watcher = job_watcher()) {
        watcher(control);
    }
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
    });
    poll.start();
    loop.exec();
    worker.join();
    poll.stop();
    dialog.hide();
    // What the job could not handle goes on as if it had run here.
    if (failure) {
        std::rethrow_exception(failure);
    }
    return !control.cancelled();
}

} // namespace fervandix::ui
