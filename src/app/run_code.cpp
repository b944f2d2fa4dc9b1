#include "app/run_code.h"

#include "app/app_controller.h"
#include "ui/resources.h"
#include "utils/resource_utils.h"

#include <QCoreApplication>
#include <QString>

#include <string>
#include <vector>

namespace {

int run_application(int& argc, char** argv) {
    fervandix::ui::register_resources();
    QCoreApplication::setApplicationName(QStringLiteral("ВАЛМО РУС"));
    fervandix::app::AppController controller(argc, argv);
    return controller.run();
}

} // namespace

#if defined(_WIN32)
extern "C" int run_code(int argc, wchar_t** argv) {
    // The arguments go on as UTF-8, which the controller reads back as such; Qt's own options
    // among them are plain ASCII. The copies live as long as the application.
    std::vector<std::string> storage;
    storage.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0U);
    for (int i = 0; i < argc; ++i) {
        storage.push_back(QString::fromWCharArray(argv[i]).toStdString());
    }
    std::vector<char*> narrow;
    for (auto& arg : storage) {
        narrow.push_back(arg.data());
    }
    narrow.push_back(nullptr);
    // Qt looks for its plugins beside the executable, which in the single-file build is the
    // launcher in the user's folder; the platform plugin travels beside this library.
    QCoreApplication::addLibraryPath(
        QString::fromStdU16String(fervandix::utils::application_dir().u16string()));
    int count = static_cast<int>(storage.size());
    return run_application(count, narrow.data());
}
#else
extern "C" int run_code(int argc, char** argv) {
    int count = argc;
    return run_application(count, argv);
}
#endif
