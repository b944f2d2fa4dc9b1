#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class QWidget;

namespace fervandix::ui {

// What a long job and the window's thread share: how far the job is, and whether the user asked
// it to stop. The job reports and looks at `cancelled()` between its steps; both sides may call
// from any thread.
class JobControl {
  public:
    // `done` of `total` steps; `text` says what is being done ("Опросный лист 12 из 400").
    void report(long long done, long long total, const QString& text);
    bool cancelled() const { return _cancelled.load(); }
    void cancel() { _cancelled.store(true); }

    struct State {
        long long done = 0;
        long long total = 0;
        QString text;
    };
    State state() const;

  private:
    std::atomic<bool> _cancelled{false};
    mutable std::mutex _mutex;
    State _state;
};

// Runs `work` on a thread of its own while the window's thread goes on: the window repaints and
// can be moved, and after half a second a progress dialog modal to `parent` shows what is being
// done, how far, the time left once it can be estimated, and "Отмена". Input to the window waits
// for the job, so the project cannot change under it. True when the job ran to its end; false
// when the user cancelled (the job then stopped at its next look at `cancelled()`).
bool run_job(QWidget* parent, const QString& title, const std::function<void(JobControl&)>& work);

// Called on the window's thread with each job's control before the job starts, while set: what
// stands for the user in tests (a control cancelled here is a job stopped before its first step).
// Returns the one set before.
std::function<void(JobControl&)> set_job_watcher(std::function<void(JobControl&)> watcher);

// "осталось около 12 с" from the time taken so far and how far the job is; empty while too
// little is done to tell.
QString time_left_text(double elapsed_seconds, long long done, long long total);

} // namespace fervandix::ui
