// A window holding the calculation table alone, for measuring what a change costs while an
// accessibility client is attached (ttr_a11y.sh drives it with ttr_a11y_read.py).
//
//   ttr_a11y_host [--rebuild | --window] [--segments N]
//
// Shows N segments (300 by default) of which about a third split into two heating sections,
// prints "ready rows=R cells=C", then reads commands on standard input:
//   add [I]  adds one segment at position I (at the end without I) and prints "changed MS cpu
//            MS" for the change itself and "idle MS cpu MS" once the event loop has handled what
//            it queued (wall clock and this thread's processor time since the change began).
//            With --rebuild the table is refilled from the whole list instead, as a workspace
//            does without the one-segment entries. With --window the table is the one of a pipe
//            workspace showing its result page, and "add" adds through the workspace (at the
//            end, as a user does): the list, the table and the result panel all change.
//   quit     ends the program.

#include "config/constants.h"
#include "exporters/prompts.h"
#include "models/safe_calculation.h"
#include "session/project_model.h"
#include "ui/main_window.h"
#include "ui/resources.h"
#include "ui/ttr_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace fervandix;

namespace {

models::Segment segment(int number) {
    models::Segment seg = models::default_segment("Участок " + std::to_string(number));
    seg.length_mm = number % 3 == 0 ? 160'000.0 : 40'000.0;
    seg.valves = number % 4;
    seg.supports = 10 + number % 7;
    return seg;
}

// CPU time of this thread in milliseconds: on a busy machine the wall clock also counts the time
// other processes had the processor.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Answers every box with its first button, showing nothing.
class SilentPrompts final : public exporters::Prompts {
  public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void critical(QWidget*, const QString&, const QString&) override {}
    int ask(QWidget*, const Question&) override { return 0; }
    QString open_file(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString save_file(QWidget*, const QString&, const QString&, const QString&,
                      const QString&) override {
        return {};
    }
    QString folder(QWidget*, const QString&, const QString&) override { return {}; }
};

int run_window(std::vector<models::Segment>& list) {
    session::ProjectModel model;
    model.reset({list, {}});
    const std::vector<models::Segment>& segments = model.pipes();
    ui::MainWindow window(nullptr, std::make_shared<SilentPrompts>(), &model);
    window.resize(1400, 900);
    window.show();
    window.show_list_from_start();
    auto* table = window.findChild<ui::TTRTable*>();
    std::cout << "ready rows=" << table->table->rowCount()
              << " cells=" << table->table->rowCount() * ui::TTRTable::COLUMN_COUNT << std::endl;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            QApplication::quit();
            return;
        }
        if (line.rfind("add", 0) != 0) {
            return;
        }
        models::Segment added = segment(static_cast<int>(segments.size()) + 1);
        QElapsedTimer clock;
        clock.start();
        const double cpu = thread_cpu_ms();
        models::SegmentChanges data;
        data.name = added.name;
        data.length_mm = added.length_mm;
        data.valves = added.valves;
        data.supports = added.supports;
        window.add_segment(data);
        std::cout << "changed " << clock.nsecsElapsed() / 1e6 << " cpu " << thread_cpu_ms() - cpu
                  << std::endl;
        QTimer::singleShot(0, &window, [clock, cpu] {
            std::cout << "idle " << clock.nsecsElapsed() / 1e6 << " cpu " << thread_cpu_ms() - cpu
                      << std::endl;
        });
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings_dir; // never the user's column widths
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    QApplication app(argc, argv);
    ui::register_resources();
    const std::string_view sheet = config::APP_STYLESHEET;
    app.setStyleSheet(QString::fromUtf8(sheet.data(), static_cast<qsizetype>(sheet.size())));

    bool rebuild = false;
    bool window_mode = false;
    int count = 300;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rebuild")) {
            rebuild = true;
        } else if (args[i] == QLatin1String("--window")) {
            window_mode = true;
        } else if (args[i] == QLatin1String("--segments") && i + 1 < args.size()) {
            count = args[++i].toInt();
        }
    }

    std::vector<models::Segment> segments;
    std::vector<models::CalcResult> results;
    const auto calculate = [](const models::Segment& seg) {
        auto calculated = models::calculate_pipe(seg);
        return calculated.ok() ? *calculated.result : models::CalcResult{};
    };
    for (int i = 1; i <= count; ++i) {
        segments.push_back(segment(i));
        results.push_back(calculate(segments.back()));
    }

    if (window_mode) {
        return run_window(segments);
    }

    ui::TTRTable table;
    table.setWindowTitle(QStringLiteral("ТТР"));
    table.update_data(segments, results);
    table.resize(1400, 700);
    table.show();
    std::cout << "ready rows=" << table.table->rowCount()
              << " cells=" << table.table->rowCount() * ui::TTRTable::COLUMN_COUNT << std::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            QApplication::quit();
            return;
        }
        if (line.rfind("add", 0) != 0) {
            return;
        }
        const int size = static_cast<int>(segments.size());
        const int at = line.size() > 3 ? std::stoi(line.substr(3)) : size;
        const models::Segment added = segment(size + 1);
        const models::CalcResult result = calculate(added);

        QElapsedTimer clock;
        clock.start();
        const double cpu = thread_cpu_ms();
        segments.insert(segments.begin() + at, added);
        results.insert(results.begin() + at, result);
        if (rebuild) {
            table.update_data(segments, results);
        } else {
            table.insert_segment(at, added, result);
        }
        std::cout << "changed " << clock.nsecsElapsed() / 1e6 << " cpu " << thread_cpu_ms() - cpu
                  << std::endl;
        QTimer::singleShot(0, &app, [clock, cpu] {
            std::cout << "idle " << clock.nsecsElapsed() / 1e6 << " cpu " << thread_cpu_ms() - cpu
                      << std::endl;
        });
    });
    return QApplication::exec();
}
