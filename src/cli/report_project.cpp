#include "cli/report_project.h"

#include "cli/cli_app.h"
#include "models/project_calculation.h"
#include "project/project_reader.h"
#include "report/report_writer.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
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

} // namespace

int report_project_text(std::string_view text, const std::string& source,
                        const std::string& pdf_path, std::ostream& out, std::ostream& err) {
    project::ProjectReading reading = project::read_project_text(text, CLI_LIMITS);
    if (!reading.errors.empty()) {
        for (const auto& line : reading.errors) {
            err << line << "\n";
        }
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
    const report::ReportOutcome outcome =
        report::write_report(reading.project, calculated, info, target);
    if (!outcome.ok()) {
        err << outcome.error.toStdString() << "\n";
        return EXIT_REFUSED;
    }
    out << pdf_path << "\n";
    out.flush();
    return EXIT_OK;
}

} // namespace fervandix::cli
