#include "exporters/export_ui.h"

#include <QFileDialog>
#include <QMessageBox>

namespace fervandix::exporters {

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
