#pragma once

#include "models/data_models.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace fervandix::exporters {
class Prompts;
}

// The pipe workspace's two line-list commands of the "Файл" menu, apart from the window: what
// they ask, in which order, and what they tell.
namespace fervandix::ui {

QString line_list_import_title();
QString line_list_export_title();

// "Импорт списка линий…": the file chooser (xlsx and CSV lists), then the preview. The segments
// of the good rows when the user pressed "Импортировать"; nothing when a dialog was cancelled or
// the file was refused (the user has been told why). `project_names` are the names the project
// has; `room` is how many segments it can still take. `folder` is where the chooser opens, and
// becomes the chosen file's folder.
std::optional<std::vector<models::Segment>>
ask_line_list_import(exporters::Prompts& prompts, QWidget* parent,
                     const std::vector<std::string>& project_names, std::size_t room,
                     QString& folder);

// A table pasted as text (tab-separated, with its header row, as a spreadsheet program copies
// it) in the preview. Nothing when the text is no list (no header row is recognised in it); an
// empty list when the user cancelled the preview; else the segments of the good rows, named as
// the list names them (the caller makes taken names free).
std::optional<std::vector<models::Segment>>
ask_pasted_line_list(QWidget* parent, const QString& text, std::size_t room);

// "Экспорт списка линий…": the save dialog, then the project's pipes written as a list the
// import reads back; "Успех" with the path, or the box every failed save shows. True when the
// list was written.
bool export_line_list_file(exporters::Prompts& prompts, QWidget* parent,
                           const std::vector<models::Segment>& pipes, QString& folder);

} // namespace fervandix::ui
