// Not a test: opens the preview of a line list given on the command line, for a look under Xvfb.
#include "ui/line_list_dialog.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "show_line_list LIST.xlsx|LIST.csv\n";
        return 2;
    }
    auto loaded = fervandix::ui::load_line_list(QString::fromLocal8Bit(argv[1]));
    if (!loaded) {
        QTextStream(stderr) << QString::fromStdString(loaded.error().message) << "\n";
        return 2;
    }
    fervandix::ui::LineListDialog dialog(std::move(loaded).value(), {});
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
