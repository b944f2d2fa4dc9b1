#include "cli/report_project.h"

#include "cli/cli_app.h"
#include "cli/progress_line.h"
#include "models/project_calculation.h"
#include "project/project_reader.h"
#include "report/report_writer.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <optional>
#include <ostream>

namespace fervandix::cli {

namespace {

// Qt's own notes (a runtime folder it had to choose itself, a font it fell back from) are English
// and say nothing the user can act on; the tool's messages stay Russian. Failures still show.
void quiet_qt_messages(QtMsgType type, const QMessageLogContext& /*context*/,
                       const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// The report draws its pages with the GUI module's fonts and painter, which need an application
// object; a command-line run has none and no display, so it gets one on the offscreen platform.
// The command line's -platform wins over QT_QPA_PLATFORM, so a display in the environment is
// never opened.
std::unique_ptr<QGuiApplication> offscreen_application() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    static int argc = 3;
    static char arg0[] = "fervandix-cli";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    qInstallMessageHandler(quiet_qt_messages);
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The scope of the request in the project's indices, or nothing after naming each name no
// segment has.
std::optional<report::ReportScope> resolve(const ReportRequest& request,
                                           const project::Project& project, std::ostream& err) {
    report::ReportScope scope;
    scope.form = request.form;
    if (request.form != report::ReportForm::Selected) {
        return scope;
    }
    bool all_found = true;
    const auto add = [](const auto& list, const std::string& name, std::vector<std::size_t>& to) {
        bool found = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == name) {
                found = true;
                if (std::find(to.begin(), to.end(), i) == to.end()) {
                    to.push_back(i);
                }
            }
        }
        return found;
    };
    for (const std::string& name : request.segments) {
        const bool pipe = add(project.pipes, name, scope.pipes);
        const bool roof = add(project.roofs, name, scope.roofs);
        if (!pipe && !roof) {
            err << "report: в проекте нет участка «" << name << "»\n";
            all_found = false;
        }
    }
    if (!all_found) {
        return std::nullopt;
    }
    // In the project's order, as the full report has them, whatever the order of the names.
    std::sort(scope.pipes.begin(), scope.pipes.end());
    std::sort(scope.roofs.begin(), scope.roofs.end());
    return scope;
}

} // namespace

int report_project_text(std::string_view text, const std::string& source,
                        const std::string& pdf_path, std::ostream& out, std::ostream& err,
                        const ReportRequest& request, bool progress) {
    project::ProjectReading reading = project::read_project_text(text, CLI_LIMITS);
    if (!reading.errors.empty()) {
        for (const auto& line : reading.errors) {
            err << line << "\n";
        }
        return EXIT_REFUSED;
    }
    const auto scope = resolve(request, reading.project, err);
    if (!scope) {
        return EXIT_REFUSED;
    }
    const auto app = offscreen_application();
#if defined(__GLIBC__)
    if (app) {
        // The PDF writer takes and frees a large buffer for every page; glibc would hand the top
        // of the heap back to the system each time and have it zero-filled again for the next
        // page, a quarter of a long report's time. A process of its own can keep the margin.
        mallopt(M_TOP_PAD, 64 << 20);
    }
#endif
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "report: отчёт нельзя построить без графической подсистемы\n";
        return EXIT_REFUSED;
    }

    report::ReportInfo info;
    info.date = QDate::currentDate();
    if (source == "-") {
        info.project_name = QStringLiteral("Без названия");
    } else {
        const QFileInfo file(QString::fromStdString(source));
        info.project_name = file.completeBaseName();
        info.file = file.absoluteFilePath();
    }
    const QString target = QString::fromStdString(pdf_path);
    const models::ProjectCalculation calculated =
        models::calculate_project(reading.project.pipes, reading.project.roofs, true);
    for (const auto& line : calculated.warnings) {
        err << line << "\n";
    }
    report::ReportOptions options;
    options.scope = *scope;
    ProgressLine line(progress ? &err : nullptr);
    if (progress) {
        options.progress = [&line](int page, int pages) {
            line.show(pages == 0
                          ? "Отчёт: разметка, лист " + std::to_string(page)
                          : "Отчёт: лист " + std::to_string(page) + " из " + std::to_string(pages));
            return true;
        };
    }
    const report::ReportOutcome outcome =
        report::write_report(reading.project, calculated, info, target, options);
    line.clear();
    if (!outcome.ok()) {
        err << outcome.error.toStdString() << "\n";
        return EXIT_REFUSED;
    }
    out << pdf_path << "\n";
    out.flush();
    return EXIT_OK;
}

} // namespace fervandix::cli
