/*
 * Produces the xlsx documents: calculation tables, pipe and roof specifications and circuit
 * schedules. An export chooses its destination first, then builds the workbook from results it was
 * given and saves it with `save_workbook`. The single table and the schedule are built directly
 * and passed to `_finish`, while the summary table and the specifications go through
 * `_build_and_finish`, which works in a job with progress. The export bodies run inside
 * `_guarded`, so an exception turns into an error box and a false outcome.
 */
#include "exporters/excel_exporter.h"

#include "documents/roof_specification.h"
#include "documents/schedule_workbook.h"
#include "documents/specification.h"
#include "documents/ttr_rows.h"

namespace fervandix::exporters {

namespace {

const QString XLSX_FILTER = QStringLiteral("Excel files (*.xlsx);;All files (*.*)");
// Converted with an explicit size, so no terminating zero is relied on.
const QString XLSX = QString::fromUtf8(documents::XLSX.data(), documents::XLSX.size());

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Needs nothing from `Seg` but a `name`, which lets pipe and roof segments share it. Order and
// duplicates are kept.
template <class Seg> std::vector<std::string> names_of(const std::vector<Seg>& segments) {
    std::vector<std::string> names;
    names.reserve(segments.size());
    for (const auto& segment : segments)
        names.push_back(segment.name);
    return names;
}

// Shared by the pipe and roof specifications. With one segment the dialog offers the same name a
// given folder would get; with two or more, or with an empty list, it offers
// `suggested_spec_name`, while a given folder still uses `spec_file_name`. The values are
// positional and must follow the field order of `Destination`.
template <class Seg> ExportBase::Destination spec_destination(const std::vector<Seg>& segments) {
    const auto names = names_of(segments);
    const QString in_folder = q(documents::spec_file_name(names));
    return {QStringLiteral("Сохранить спецификацию"),
            names.size() == 1 ? in_folder : q(documents::suggested_spec_name(names)), in_folder,
            XLSX_FILTER, XLSX};
}

} // namespace

ExcelExporter::ExcelExporter(QWidget* parent, std::shared_ptr<Prompts> prompts)
    : ExportBase(parent, std::move(prompts)) {}

ExportOutcome ExcelExporter::export_ttr(const models::Segment& segment,
                                        const models::CalcResult& result,
                                        const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        // Asked before the destination, so the user doesn't pick a file for a table that will be
        // refused.
        if (auto refusal = documents::ttr_refusal(segment, result)) {
            _warn(*refusal);
            return {false, QString()};
        }
        const auto path = _choose_destination(
            {QStringLiteral("Сохранить ТТР"), q(documents::ttr_file_name(segment.name)),
             q(documents::ttr_file_name(segment.name)), XLSX_FILTER, XLSX},
            output_dir);
        if (!path)
            return {false, QString()};
        // Built on the calling thread without a progress dialog, since it covers just one segment.
        auto built = documents::build_ttr(segment, result, assets_dir());
        return _finish(built, *path, documents::save_workbook);
    });
}

ExportOutcome ExcelExporter::export_ttr_all(const std::vector<models::Segment>& segments,
                                            const models::PipeResults& results,
                                            const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        // The two names differ on purpose: the dialog gets a general suggestion, and a given
        // folder gets a name made from the segments.
        const auto path = _choose_destination(
            {QStringLiteral("Сохранить сводный ТТР"), q(documents::suggested_ttr_all_name()),
             q(documents::ttr_all_file_name(names_of(segments))), XLSX_FILTER, XLSX},
            output_dir);
        if (!path)
            return {false, QString()};
        // The builder is passed as a lambda so that it runs inside the job and not here. Capturing
        // by reference relies on the job being over when `_build_and_finish` returns, because it
        // uses this call's arguments.
        return _build_and_finish(
            QStringLiteral("Сводный ТТР"),
            [&] { return documents::build_ttr_all(segments, results, assets_dir()); }, *path,
            documents::save_workbook);
    });
}

ExportOutcome ExcelExporter::export_specification(const std::vector<models::Segment>& segments,
                                                  const models::PipeResults& results,
                                                  const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        const auto path = _choose_destination(spec_destination(segments), output_dir);
        if (!path)
            return {false, QString()};
        return _build_and_finish(
            QStringLiteral("Спецификация"),
            [&] { return documents::build_specification(segments, results, assets_dir()); }, *path,
            documents::save_workbook);
    });
}

ExportOutcome
ExcelExporter::export_roof_specification(const std::vector<models::RoofSegment>& segments,
                                         const models::RoofResults& results,
                                         const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        const auto path = _choose_destination(spec_destination(segments), output_dir);
        if (!path)
            return {false, QString()};
        // Takes the same path as the pipe specification, down to the progress title; only the
        // builder and the types of its input differ.
        return _build_and_finish(
            QStringLiteral("Спецификация"),
            [&] { return documents::build_roof_specification(segments, results, assets_dir()); },
            *path, documents::save_workbook);
    });
}

ExportOutcome ExcelExporter::export_schedule(const std::vector<schedule::Cabinet>& cabinets,
                                             const std::vector<std::string>& names,
                                             const std::optional<QString>& output_dir) {
    return _guarded([&]() -> ExportOutcome {
        // Used for both the dialog and a given folder, so the two routes propose one name.
        const QString name = q(documents::schedule_file_name(names));
        const auto path = _choose_destination(
            {QStringLiteral("Сохранить щит"), name, name, XLSX_FILTER, XLSX}, output_dir);
        if (!path)
            return {false, QString()};
        // Unlike the other builders here, this one receives no assets folder; the cabinets are its
        // whole input. `names` affects only the file name.
        auto built = documents::build_schedule_workbook(cabinets);
        return _finish(built, *path, documents::save_workbook);
    });
}

std::optional<std::filesystem::path> ExcelExporter::_find_ttr_template() const {
    return documents::find_template(documents::TemplateKind::CalculationTable, assets_dir());
}

std::optional<std::filesystem::path> ExcelExporter::_find_spec_template() const {
    return documents::find_template(documents::TemplateKind::PipeSpecification, assets_dir());
}

std::optional<std::filesystem::path> ExcelExporter::_find_spec_roof_template() const {
    return documents::find_template(documents::TemplateKind::RoofSpecification, assets_dir());
}

} // namespace fervandix::exporters
