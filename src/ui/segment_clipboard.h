#pragma once

#include "models/data_models.h"
#include "models/roof_models.h"
#include "project/project_reader.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

// Segments on the clipboard. Our own type carries the project file's text of the copied
// segments, so that a paste into another project, or into another running program, gives every
// field back exactly; plain text goes along for other programs: the pipes as the line list's
// tab-separated table (a spreadsheet program makes a table of it, and the import reads it
// back), the roofs as their names, one a line.
namespace fervandix::ui {

inline constexpr char SEGMENTS_MIME_TYPE[] = "application/x-fervandix-segments";

std::unique_ptr<QMimeData> segments_mime_data(const std::vector<models::Segment>& pipes);
std::unique_ptr<QMimeData> segments_mime_data(const std::vector<models::RoofSegment>& roofs);

// The segments of our own type, read with the project file's checks; nothing when the data has
// no segments of our type. A refused text gives its error lines.
std::optional<project::ProjectReading> read_segments_mime(const QMimeData& data);

// One step of the history: "<one> «Линия 3»" for one segment, "<many>: 12" for more.
QString segments_step_text(const QString& one, const QString& many,
                           const std::vector<std::string>& names);

// The names the copies of `originals` get: each the next free name of its series, free of
// `project_names` and of the copies before it.
std::vector<std::string> copy_names(const std::vector<std::string>& originals,
                                    std::vector<std::string> project_names);

// A pasted segment's name and the name it got instead.
struct Renamed {
    std::string from;
    std::string to;
};
// Gives each of `incoming` a name no segment of `project_names` nor an earlier one of
// `incoming` takes (the next free name of its series); returns what was renamed.
std::vector<Renamed> free_names(std::vector<std::string>& incoming,
                                const std::vector<std::string>& project_names);
// "Названия уже были заняты, вставленные участки названы иначе:\n«A» → «A 2»…"; the first
// lines only when there are very many.
QString renamed_text(const std::vector<Renamed>& renamed);

} // namespace fervandix::ui
