/*
 * Ties the project's text format to files on disk. Opening reads the bytes under a size limit and
 * hands them to the text reader; saving makes the text, reads it back as a trial, and only then
 * replaces the file.
 */
#include "project/project_file.h"

namespace fervandix::project {

namespace {

std::string quoted(const std::string& path) {
    return "«" + path + "»";
}

} // namespace

ProjectReading open_project_file(const std::string& path) {
    auto bytes = fileio::read_file(fileio::path_from_utf8(path), MAX_FILE_SIZE);
    if (!bytes.ok()) {
        ProjectReading out;
        if (bytes.error().kind == fileio::ErrorKind::TooLarge) {
            out.errors.push_back(quoted(path) + ": файл больше " +
                                 std::to_string(MAX_FILE_SIZE / (1024 * 1024)) +
                                 " МиБ, проект не открыт");
        } else {
            out.errors.push_back(fileio::message(bytes.error()));
        }
        return out;
    }
    ProjectReading reading = read_project_text(bytes.value());
    // The reader knows places inside the text but not the file, so the path is put in front here.
    for (std::string& line : reading.errors) {
        line = quoted(path) + ": " + line;
    }
    return reading;
}

std::optional<SaveFailure> save_project_file(const std::string& path, const Project& project) {
    const std::string text = project_to_text(project);
    // What is saved must open again: the same checks as opening, before the old file is touched.
    const ProjectReading check = read_project_text(text);
    // Only the first complaint is shown. The empty second member tells the caller that the disk
    // was never tried.
    if (!check.errors.empty()) {
        return SaveFailure{"проект не записан: " + check.errors.front(), std::nullopt};
    }
    const fileio::Status written = fileio::write_file_atomic(fileio::path_from_utf8(path), text);
    if (!written.ok()) {
        return SaveFailure{fileio::message(written.error()), written.error()};
    }
    return std::nullopt;
}

} // namespace fervandix::project
