/*
 * Turns segments into clipboard data and back, and finds names for copied or pasted segments that
 * do not clash with the project. The clipboard gets two forms: project text under
 * SEGMENTS_MIME_TYPE, which read_segments_mime() reads, and plain text for other programs. For
 * names, copy_names() asks for a new one for each original, while free_names() changes only those
 * already taken and reports them for renamed_text().
 */
#include "ui/segment_clipboard.h"

#include "linelist/list_export.h"
#include "project/project_writer.h"
#include "utils/segment_names.h"
#include "utils/text_utils.h"

#include <QMimeData>

#include <set>

namespace fervandix::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QByteArray bytes_of(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A list longer than this shows its first renames and how many more there were.
constexpr std::size_t MAX_RENAMES_SHOWN = 20;

} // namespace

std::unique_ptr<QMimeData> segments_mime_data(const std::vector<models::Segment>& pipes) {
    auto data = std::make_unique<QMimeData>();
    // The pipes travel as a project with an empty roof list, so one reader serves both kinds of
    // segment.
    data->setData(QString::fromLatin1(SEGMENTS_MIME_TYPE),
                  bytes_of(project::project_to_text(project::Project{pipes, {}})));
    data->setText(qs(linelist::line_list_tsv(pipes)));
    return data;
}

std::unique_ptr<QMimeData> segments_mime_data(const std::vector<models::RoofSegment>& roofs) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(SEGMENTS_MIME_TYPE),
                  bytes_of(project::project_to_text(project::Project{{}, roofs})));
    // The plain text of roofs is just their names, one to a line, where pipes give a tab-separated
    // table.
    QString names;
    for (const auto& roof : roofs)
        names += qs(roof.name) + QLatin1Char('\n');
    data->setText(names);
    return data;
}

std::optional<project::ProjectReading> read_segments_mime(const QMimeData& data) {
    const QString type = QString::fromLatin1(SEGMENTS_MIME_TYPE);
    if (!data.hasFormat(type))
        return std::nullopt;
    // The bytes are kept in a local variable because the string_view points into them during the
    // call.
    const QByteArray bytes = data.data(type);
    return project::read_project_text(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString segments_step_text(const QString& one, const QString& many,
                           const std::vector<std::string>& names) {
    // One name is quoted; for three names the text is `many` followed by ": 3".
    if (names.size() == 1)
        return one + QStringLiteral(" «") + qs(names.front()) + QStringLiteral("»");
    return many + QStringLiteral(": ") + QString::number(names.size());
}

std::vector<std::string> copy_names(const std::vector<std::string>& originals,
                                    std::vector<std::string> project_names) {
    std::vector<std::string> out;
    out.reserve(originals.size());
    for (const auto& original : originals) {
        out.push_back(names::next_free_name(original, project_names));
        // Each result joins the local list before the next search, so two equal originals get
        // different names.
        project_names.push_back(out.back());
    }
    return out;
}

// Renames in place, keeping order and count, so the caller can match names to segments by
// position. Case and outer spaces are ignored: pasting "A" and "a" into an empty project keeps the
// first and renames the second.
std::vector<Renamed> free_names(std::vector<std::string>& incoming,
                                const std::vector<std::string>& project_names) {
    std::vector<Renamed> renamed;
    std::vector<std::string> taken = project_names;
    // Most pasted names are free: the test for one is a look-up, not a walk over the project.
    std::set<std::string> keys;
    for (const auto& name : taken)
        keys.insert(text::trim_lower(name));
    for (std::string& name : incoming) {
        if (keys.count(text::trim_lower(name)) != 0) {
            std::string other = names::next_free_name(name, taken);
            // The pair is recorded first, as the next line overwrites the old name and empties
            // `other`.
            renamed.push_back({name, other});
            name = std::move(other);
        }
        // Both collections take the final name, so later pasted names are checked against it as
        // well.
        keys.insert(text::trim_lower(name));
        taken.push_back(name);
    }
    return renamed;
}

QString renamed_text(const std::vector<Renamed>& renamed) {
    QString text = QStringLiteral("Такие названия уже есть в проекте, вставленные участки "
                                  "названы иначе:");
    for (std::size_t i = 0; i < renamed.size() && i < MAX_RENAMES_SHOWN; ++i) {
        text += QStringLiteral("\n«") + qs(renamed[i].from) + QStringLiteral("» → «") +
                qs(renamed[i].to) + QStringLiteral("»");
    }
    // With 25 renames, 20 are listed and the last line says 5 more.
    if (renamed.size() > MAX_RENAMES_SHOWN)
        text += QStringLiteral("\n… и ещё %1").arg(renamed.size() - MAX_RENAMES_SHOWN);
    return text;
}

} // namespace fervandix::ui
