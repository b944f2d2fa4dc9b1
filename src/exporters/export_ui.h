#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace fervandix::exporters {

// The dialogs and message boxes of the exports, behind an interface so that the exports run
// headless in tests with a scripted stand-in.
class ExportUi {
  public:
    virtual ~ExportUi() = default;

    // The file the user picked, or an empty text when the dialog was cancelled.
    virtual QString save_file_name(QWidget* parent, const QString& title,
                                   const QString& suggested_path, const QString& filter) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
};

// QFileDialog::getSaveFileName and the modal QMessageBox boxes.
class QtExportUi final : public ExportUi {
  public:
    QString save_file_name(QWidget* parent, const QString& title, const QString& suggested_path,
                           const QString& filter) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
};

// The "Ошибка сохранения" box of a file that could not be written: its own words when the file
// is held by another program (`locked`, the file layer's ErrorKind::Locked), otherwise the reason
// as the file layer words it (no rights to the folder, a read-only disk, a full disk, ...). The
// exports and the project's "Сохранить" show the same box.
void report_save_failure(ExportUi& ui, QWidget* parent, bool locked, const QString& reason);

} // namespace fervandix::exporters
