/*
 * Turns a project text into customer documents in two stages: everything is calculated and built
 * in memory first, and only then written to the output folder. build_project_documents()
 * calculates the project once, and the builders work from those results; take() moves each
 * finished document, or its error line, into the shared ProjectExport. The first document that
 * fails ends the building. export_project_text() looks at `errors` before it touches the folder,
 * so a refused project writes no file. A failed write is different: the files before it are
 * already in place.
 */
#include "cli/export_project.h"

#include "cli/cli_app.h"
#include "cli/progress_line.h"
#include "documents/export_common.h"
#include "documents/file_names.h"
#include "documents/left_out.h"
#include "documents/questionnaire.h"
#include "documents/roof_specification.h"
#include "documents/schedule_workbook.h"
#include "documents/specification.h"
#include "documents/ttr_rows.h"
#include "fileio/file_io.h"
#include "models/circuit_schedule.h"
#include "models/project_calculation.h"
#include "models/safe_calculation.h"
#include "utils/text_utils.h"

#include <map>
#include <ostream>
#include <system_error>

namespace fervandix::cli {

namespace fs = std::filesystem;

namespace {

// Keeps the order of the segments, so name i belongs to segment i. Works for pipes and roofs
// alike, as both have a `name`.
template <class Seg> std::vector<std::string> names_of(const std::vector<Seg>& segments) {
    std::vector<std::string> names;
    for (const auto& segment : segments)
        names.push_back(segment.name);
    return names;
}

// The bytes of a built document, or the error line of what went wrong.
template <class Doc>
bool take(documents::Built<Doc>& built, const std::string& name, ProjectExport& out) {
    // Both error cases are tested before `document` is dereferenced below; that step relies on a
    // document being there when neither is set.
    if (built.refusal) {
        out.errors.push_back(name + ": " + built.refusal->text);
        return false;
    }
    if (built.failure) {
        out.errors.push_back(name + ": " + built.failure->reason);
        return false;
    }
    // A document that was built can still fail to save; that error takes the same «name: reason»
    // form.
    auto bytes = built.document->save_to_bytes();
    if (!bytes.ok()) {
        out.errors.push_back(name + ": " + documents::russian_reason(bytes.error()));
        return false;
    }
    out.files.push_back({name, std::move(bytes).value()});
    return true;
}

} // namespace

// When a document fails, those built before it stay in `files` beside the error, so a caller must
// look at `errors` before using `files`.
ProjectExport build_project_documents(const project::Project& project, const fs::path& assets_dir,
                                      const fs::path& temp_dir, const DocumentProgress& progress) {
    ProjectExport out;
    // Checked as "calc" checks: a segment the calculation refuses refuses the project. The
    // documents print these results and calculate nothing themselves.
    const models::ProjectCalculation calculated =
        models::calculate_project(project.pipes, project.roofs);
    out.warnings = calculated.warnings;
    const models::PipeResults& results = calculated.pipes;
    // Every refused segment is gathered, not just the first, so one run lists them all. Indices
    // count from 0: the second pipe is `pipes[1]`.
    for (std::size_t i = 0; i < calculated.pipes.size(); ++i) {
        if (!calculated.pipes[i].ok())
            out.errors.push_back("pipes[" + std::to_string(i) + "]: " + calculated.pipes[i].error);
    }
    for (std::size_t i = 0; i < calculated.roofs.size(); ++i) {
        if (!calculated.roofs[i].ok())
            out.errors.push_back("roofs[" + std::to_string(i) + "]: " + calculated.roofs[i].error);
    }
    // Past this point every result is ok(), which the `result` dereferences further down rely on.
    if (!out.errors.empty())
        return out;

    // Two outputs under one name would leave only the last; refuse before writing anything.
    // Names are compared as a case-insensitive file system would.
    const auto questionnaires = documents::questionnaire_file_names(names_of(project.pipes));
    // Maps a lower-case file name to the first pipe that took it; emplace() keeps the older entry
    // on a clash. If the names of pipes 0 and 2 differ only in case, the error stands at pipes[2]
    // and points to pipes[0].
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < project.pipes.size(); ++i) {
        const std::string& name = questionnaires[i];
        const auto [it, fresh] = seen.emplace(text::to_lower(name), i);
        if (!fresh)
            out.errors.push_back("pipes[" + std::to_string(i) + "].name: файл «" + name +
                                 "» совпадает с файлом участка pipes[" +
                                 std::to_string(it->second) + "]");
    }
    if (!out.errors.empty())
        return out;

    // The calculation table, the «Спецификация» workbook and a questionnaire per pipe; the
    // roof workbook; the cabinet's schedule.
    const std::size_t total = (project.pipes.empty() ? 0 : 2 + project.pipes.size()) +
                              (project.roofs.empty() ? 0 : 1) + 1;
    // Three pipes and one roof give a total of (2 + 3) + 1 + 1 = 7. The last 1 is the schedule,
    // counted before it is known whether there are cabinets; without them the count ends one
    // short.
    std::size_t done = 0;
    // Must be called before each build: the first call reports 0 done. A stop empties `files`, so
    // that half a set is not taken for a whole one. Without a callback the building simply goes
    // on.
    const auto going_on = [&](const std::string& next) {
        if (!progress || progress(done++, total, next))
            return true;
        out.files.clear();
        out.cancelled = true;
        return false;
    };
    if (!project.pipes.empty()) {
        const auto names = names_of(project.pipes);
        if (!going_on(documents::ttr_all_file_name(names)))
            return out;
        auto ttr = documents::build_ttr_all(project.pipes, results, assets_dir);
        if (!take(ttr, documents::ttr_all_file_name(names), out))
            return out;
        if (!going_on(documents::spec_file_name(names)))
            return out;
        auto spec = documents::build_specification(project.pipes, results, assets_dir);
        if (!take(spec, documents::spec_file_name(names), out))
            return out;
        // Being left out is no error: the lines go to their own list, and the loop below still
        // builds a questionnaire for every pipe, these included.
        for (const auto& left : documents::left_out_segments(project.pipes, results))
            out.left_out.push_back("pipes[" + std::to_string(left.index) + "]: участок «" +
                                   left.name + "» не вошёл в ТТР и спецификацию — " + left.reason);
        for (std::size_t i = 0; i < project.pipes.size(); ++i) {
            if (!going_on(questionnaires[i]))
                return out;
            auto doc = documents::build_questionnaire(project.pipes[i], results[i].result->seg_used,
                                                      assets_dir, temp_dir);
            if (!take(doc, questionnaires[i], out))
                return out;
        }
    }
    if (!project.roofs.empty()) {
        if (!going_on(documents::roof_spec_cli_file_name(names_of(project.roofs))))
            return out;
        auto roof =
            documents::build_roof_specification(project.roofs, calculated.roofs, assets_dir);
        // Every roof calculated above, so the export has no calculation warnings to show.
        if (!take(roof, documents::roof_spec_cli_file_name(names_of(project.roofs)), out))
            return out;
    }
    // The cabinet's schedule, once there is a circuit to put in it.
    std::vector<models::CalcResult> pipe_results;
    // The schedule takes bare results, so they are unwrapped in pipe order to stay in step with
    // `project.pipes`.
    for (const auto& r : results)
        pipe_results.push_back(*r.result);
    const auto cabinets = schedule::build_schedule(project.pipes, pipe_results, project.roofs);
    if (!cabinets.empty()) {
        std::vector<std::string> names = names_of(project.pipes);
        for (const auto& name : names_of(project.roofs))
            names.push_back(name);
        if (!going_on(documents::schedule_file_name(names)))
            return out;
        auto board = documents::build_schedule_workbook(cabinets);
        if (!take(board, documents::schedule_file_name(names), out))
            return out;
    }
    return out;
}

int export_project_text(std::string_view text, const fs::path& out_dir, std::ostream& out,
                        std::ostream& err, bool progress) {
    project::ProjectReading reading = project::read_project_text(text, CLI_LIMITS);
    if (!reading.errors.empty()) {
        for (const auto& line : reading.errors)
            err << line << "\n";
        return EXIT_REFUSED;
    }
    ProgressLine line(progress ? &err : nullptr);
    // The callback only reports and returns true, so `cancelled` cannot be set here and is not
    // tested. `done` is 0 for the first document, hence the + 1: «Документ 1 из 7».
    ProjectExport built = build_project_documents(
        reading.project, documents::default_assets_dir(), documents::system_temp_dir(),
        [&line](std::size_t done, std::size_t total, const std::string& next) {
            line.show("Документ " + std::to_string(done + 1) + " из " + std::to_string(total) +
                      ": " + next);
            return true;
        });
    // The progress text has no line end, so it must be gone before the messages below go to the
    // same stream.
    line.clear();
    for (const auto& line : built.warnings)
        err << line << "\n";
    if (!built.errors.empty()) {
        for (const auto& line : built.errors)
            err << line << "\n";
        return EXIT_REFUSED;
    }
    std::error_code ec;
    fs::create_directories(out_dir, ec);
    // A folder that already exists is no error for create_directories(); the second test catches a
    // path that is there but is not a folder.
    if (ec || !fs::is_directory(out_dir, ec)) {
        err << "export: не удалось создать папку «" << fileio::path_to_utf8(out_dir) << "»\n";
        return EXIT_REFUSED;
    }
    for (const ExportFile& file : built.files) {
        const fs::path path = out_dir / fileio::path_from_utf8(file.name);
        const std::string shown = fileio::path_to_utf8(path);
        // A path is printed only once its file is in place. If the third of seven files fails, two
        // are already written and listed, and the status is still EXIT_REFUSED.
        const fileio::Status written = fileio::write_file_atomic(path, file.bytes);
        if (!written.ok()) {
            err << shown << ": " << fileio::message(written.error()) << "\n";
            return EXIT_REFUSED;
        }
        out << shown << "\n";
    }
    // Flushed before the notes, so that the paths come first when both streams share a terminal.
    out.flush();
    for (const auto& line : built.left_out)
        err << line << "\n";
    return EXIT_OK;
}

} // namespace fervandix::cli
