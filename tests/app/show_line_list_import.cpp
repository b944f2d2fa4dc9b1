// Not a test: imports a line list into an empty pipe workspace as a user would, grabbing the
// screen with ImageMagick's `import` at the preview and after the import, and printing how long
// the workspace took from "Импортировать" until it showed the results. Run under Xvfb:
//   show_line_list_import LIST.xlsx /tmp/shot   (writes /tmp/shot-preview.png, -workspace.png)
#include "fake_prompts.h"

#include "ui/line_list_dialog.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

void grab(const QString& path) {
    QApplication::processEvents();
    QThread::msleep(300);
    QApplication::processEvents();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), path});
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "show_line_list_import LIST PREFIX\n";
        return 2;
    }
    const QString list = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    auto prompts = std::make_shared<FakePrompts>();
    prompts->paths << list;
    fervandix::ui::MainWindow window(nullptr, prompts);
    window.show();

    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog =
            qobject_cast<fervandix::ui::LineListDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        poll.stop();
        grab(prefix + QStringLiteral("-preview.png"));
        // A changed column checks every row again while the user waits.
        const auto& columns = dialog->mapping().columns;
        if (!columns.empty()) {
            const auto use = columns.back();
            QElapsedTimer recheck;
            recheck.start();
            dialog->set_column_field(use.column, use.field);
            QTextStream(stdout) << "rows checked again after a column change: " << recheck.elapsed()
                                << " ms\n";
        }
        clock.start();
        dialog->import_button->click();
    });
    QTimer::singleShot(500, &window, [&] {
        poll.start();
        window.file_actions().front()->trigger();
        window.repaint();
        QApplication::processEvents();
        const qint64 ms = clock.isValid() ? clock.elapsed() : -1;
        QTextStream(stdout) << "imported " << window.segments().size() << " segments; "
                            << "from \"Импортировать\" to the shown results: " << ms << " ms\n";
        for (const auto& call : prompts->boxes())
            QTextStream(stdout) << call.kind << ": " << call.title << ": " << call.text.left(300)
                                << "\n";
        grab(prefix + QStringLiteral("-workspace.png"));
        app.quit();
    });
    return app.exec();
}
