/*
 * Holds what the exporters share: choosing where a document goes and telling the user about
 * warnings and failures. Dialogs and boxes go through `_prompts`, so a caller can replace them. A
 * path picked in a dialog updates the folder that the next dialog starts in.
 */
#include "exporters/export_base.h"

#include <QDir>
#include <QFileInfo>

namespace fervandix::exporters {

// A null `prompts` is replaced by the Qt dialogs, so the methods below use `_prompts` without
// checking it.
ExportBase::ExportBase(QWidget* parent, std::shared_ptr<Prompts> prompts)
    : _prompts(prompts ? std::move(prompts) : std::make_shared<QtPrompts>()), _parent(parent),
      _assets_dir(documents::default_assets_dir()) {}

QString ExportBase::last_export_dir() const {
    if (!_last_export_dir.isEmpty())
        return _last_export_dir;
    const QString preferred = _default_dir ? _default_dir() : QString();
    return preferred.isEmpty() ? QDir::homePath() : preferred;
}

std::optional<QString> ExportBase::_choose_destination(const Destination& destination,
                                                       const std::optional<QString>& output_dir) {
    // A given folder bypasses the dialog and leaves the remembered folder as it was.
    if (output_dir) {
        const QString path = QDir(*output_dir).filePath(destination.default_name);
        return QString::fromStdString(
            documents::with_extension(path.toStdString(), destination.extension.toStdString()));
    }
    const QString picked = _prompts->save_file(
        _parent, destination.title, QDir(last_export_dir()).filePath(destination.suggested_name),
        destination.filter);
    if (picked.isEmpty())
        return std::nullopt;
    const QString path = QString::fromStdString(
        documents::with_extension(picked.toStdString(), destination.extension.toStdString()));
    // Remembered as soon as a file is picked, before the document is built or saved.
    _last_export_dir = QFileInfo(path).absolutePath();
    return path;
}

void ExportBase::_warn(const documents::Warning& warning) {
    _prompts->warning(_parent, QString::fromStdString(warning.title),
                      QString::fromStdString(warning.text));
}

ExportOutcome ExportBase::_fail(const documents::Failure& failure, bool saving) {
    report_save_failure(*_prompts, _parent, saving && failure.locked,
                        QString::fromStdString(failure.reason));
    return {false, QString()};
}

} // namespace fervandix::exporters
