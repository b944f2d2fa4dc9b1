/*
 * Locates the bundled report fonts and registers them with Qt, remembering by path the family each
 * file gave so that a repeated call skips what is already registered.
 */
#include "report/report_fonts.h"

#include "fileio/file_io.h"
#include "utils/resource_utils.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace fervandix::report {

std::filesystem::path default_fonts_dir() {
    return utils::resource_path("assets/fonts");
}

QString load_report_fonts(const std::filesystem::path& dir, QString& error) {
    // The database keeps what it was given for the life of the application; a second report
    // must not register the same files again.
    static QHash<QString, QString> loaded;
    QString family;
    for (const char* name : REPORT_FONT_FILES) {
        const QString path = QString::fromStdString(fileio::path_to_utf8(dir / name));
        auto it = loaded.constFind(path);
        if (it == loaded.constEnd()) {
            const int id = QFontDatabase::addApplicationFont(path);
            // A negative id means Qt refused the file. Nothing is remembered for it, so the next
            // call tries that file again.
            const QStringList families =
                id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty()) {
                error = QStringLiteral("не найден шрифт отчёта «") + path +
                        QStringLiteral("»: программа установлена не полностью");
                return {};
            }
            it = loaded.insert(path, families.front());
        }
        // The first file in REPORT_FONT_FILES names the family returned; the later ones must load
        // too, but their names are not compared.
        if (family.isEmpty()) {
            family = *it;
        }
    }
    error.clear();
    return family;
}

} // namespace fervandix::report
