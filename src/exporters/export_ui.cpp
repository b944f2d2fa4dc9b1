/*
 * Backs `ExportUi` with Qt's modal dialogs and words the box for a failed save.
 * `report_save_failure` goes through the interface, so a scripted implementation receives the same
 * texts as a real window.
 */
#include "exporters/export_ui.h"

#include <QFileDialog>
#include <QMessageBox>

namespace fervandix::exporters {

// `reason` is shown only when the file isn't locked; a locked file gets advice on closing it
// instead.
void report_save_failure(ExportUi& ui, QWidget* parent, bool locked, const QString& reason) {
    const QString title = QStringLiteral("Ошибка сохранения");
    if (locked) {
        ui.critical(parent, title,
                    QStringLiteral("Не удалось сохранить файл, так как он открыт в другой "
                                   "программе.\nЗакройте файл и повторите попытку."));
    } else {
        ui.critical(parent, title, QStringLiteral("Не удалось сохранить файл:\n") + reason);
    }
}

QString QtExportUi::save_file_name(QWidget* parent, const QString& title,
                                   const QString& suggested_path, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, suggested_path, filter);
}

void QtExportUi::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void QtExportUi::critical(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

} // namespace fervandix::exporters
