#pragma once

#include "fileio/file_io.h"
#include "project/project_format.h"
#include "project/project_reader.h"
#include "project/project_writer.h"

#include <optional>
#include <string>

// Saving and opening the segments of a design as one file. The file is the JSON the
// command-line tool reads, with a header in front:
//   {"format": "fervandix-project", "version": 1, "pipes": [...], "roofs": [...]}
// Each segment carries every input field of its record in the record's order; nothing derived
// is written (a roof's diameter_mm comes from its downpipe diameter when it is read).
namespace fervandix::project {

// Opens a saved project. On a refusal `project` is empty and every error line names the file:
// "не удалось открыть файл «/home/a/Цех.fervandix»: нет такого файла или папки" when it cannot
// be read, "«/home/a/Цех.fervandix»: pipes[3].diameter_mm: ожидается число" for its content.
// A window shows the first line. Files over MAX_FILE_SIZE are refused before they are read.
ProjectReading open_project_file(const std::string& path);

// Why a project was not saved. `message` is Russian and ready to show. `file` is the file
// layer's reason when the disk refused the write (its kind tells a file held by another program
// from a full disk or a folder without rights); it is empty when the project itself was refused
// before anything was written.
struct SaveFailure {
    std::string message;
    std::optional<fileio::Error> file;

    bool operator==(const SaveFailure&) const = default;
};

// Writes the project atomically (see fileio::write_file_atomic); a failed save leaves an
// existing file as it was. A project that could not be opened again (a name too long, more
// than MAX_SEGMENTS segments, a value out of range) is refused before anything is written.
// Nothing on success.
[[nodiscard]] std::optional<SaveFailure> save_project_file(const std::string& path,
                                                           const Project& project);

} // namespace fervandix::project
