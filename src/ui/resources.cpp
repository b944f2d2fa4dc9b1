/*
 * Registers the compiled-in images and loads Qt's Russian texts, the latter through a translator
 * owned by the application object.
 */
#include "ui/resources.h"

#include "utils/resource_utils.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must be used outside any namespace.
static void init_fervandix_images() {
    Q_INIT_RESOURCE(fervandix_images);
}

namespace fervandix::ui {

void register_resources() {
    init_fervandix_images();
}

bool install_qt_translations() {
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    const QString beside =
        QString::fromStdU16String((utils::application_dir() / "translations").u16string());
    const QString installed = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The folder beside the program is tried first, so its catalogue wins over the installed one.
    // The translator that succeeds must outlive this call, which its parent ensures; one that
    // fails is deleted before the next folder.
    for (const QString& folder : {beside, installed}) {
        auto* translator = new QTranslator(app);
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace fervandix::ui
