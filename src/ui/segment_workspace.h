#pragma once

#include "ui/segment_clipboard.h"
#include "ui/segment_list.h"
#include "ui/workspace_window.h"

#include <QMimeData>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace fervandix::ui {

// A workspace over the list of segments of type `Seg` of a project model, with the typed edit
// session: which row is edited, the segment as the project holds it, and the draft the pages are
// written into. The project sees the draft only when the edit is saved. The window supplies how
// the pages map to a segment.
template <class Seg> class SegmentWorkspace : public WorkspaceWindow {
  public:
    // The list as the project holds it (an edit's draft is not in it).
    const std::vector<Seg>& segments() const {
        if constexpr (std::is_same_v<Seg, models::Segment>)
            return model().pipes();
        else
            return model().roofs();
    }

  protected:
    // `prompts` stands in for every box and dialog (the Qt ones when null). `model` is the
    // project shown, and must outlive the window; without one the window keeps a project of its
    // own.
    SegmentWorkspace(session::ProjectModel* model, std::shared_ptr<exporters::Prompts> prompts,
                     QWidget* parent)
        : WorkspaceWindow(model, kind(), std::move(prompts), parent) {}

    static constexpr session::ListKind kind() {
        return std::is_same_v<Seg, models::Segment> ? session::ListKind::Pipes
                                                    : session::ListKind::Roofs;
    }

    // Appends `segment` under the name the checks give it, as one step of the history; false
    // when they refused it (the user has been told).
    bool _add(Seg segment) {
        const auto name = _admit_new(segment.name);
        if (!name)
            return false;
        segment.name = *name;
        const QString text = QStringLiteral("Добавление участка «") +
                             QString::fromStdString(segment.name) + QStringLiteral("»");
        model().append(std::vector<Seg>{std::move(segment)}, text);
        return true;
    }

    // Inserts pasted segments at row `at` as one step of the history: names the project (or an
    // earlier pasted segment) has already give way to the next free ones, and the user is told
    // which. Refused with its reason when the list has no room for them all.
    void _insert_pasted(std::vector<Seg> pasted, std::size_t at) {
        if (pasted.empty())
            return;
        if (_count() + pasted.size() > max_segments()) {
            prompts().warning(this, _paste_title(), segment_limit_text(max_segments()));
            return;
        }
        std::vector<std::string> incoming;
        incoming.reserve(pasted.size());
        for (const Seg& segment : pasted)
            incoming.push_back(segment.name);
        const std::vector<Renamed> renamed = free_names(incoming, _names());
        std::vector<std::size_t> rows(pasted.size());
        for (std::size_t i = 0; i < pasted.size(); ++i) {
            pasted[i].name = incoming[i];
            rows[i] = at + i;
        }
        model().insert(std::move(rows), std::move(pasted),
                       segments_step_text(QStringLiteral("Вставка участка"),
                                          QStringLiteral("Вставка участков"), incoming));
        if (!renamed.empty())
            prompts().information(this, _paste_title(), renamed_text(renamed));
    }

    // The edit under way: the row, the segment as it was when the edit began, the draft the
    // pages have been written into so far, and the pages as they were before the edit.
    struct EditSession {
        std::size_t row = 0;
        Seg original;
        Seg draft;
        Seg pages_before;
    };
    const std::optional<EditSession>& _session() const { return _edit; }
    Seg& _draft() { return _edit->draft; }

    // The pages as they show now, and back onto the pages.
    virtual Seg _pages_record() const = 0;
    virtual void _show_on_pages(const Seg& record) = 0;
    // The draft with what the current page shows, as saving would write it.
    virtual Seg _edited() const = 0;
    // The steps of the calculation of `segment`; the reason when it is refused.
    virtual std::optional<QString> _trace(const Seg& segment, trace::TraceSink& sink) const = 0;

    // The segment whose result the panel shows, as it was calculated.
    void _shown(const Seg& segment) {
        _shown_segment = segment;
        _set_shown(QString::fromStdString(segment.name));
    }
    void _nothing_shown() {
        _shown_segment.reset();
        _clear_shown();
    }

  private:
    void _duplicate_rows(const std::vector<std::size_t>& rows) final {
        std::vector<std::string> originals;
        for (const std::size_t row : rows)
            originals.push_back(segments()[row].name);
        const std::vector<std::string> names = copy_names(originals, _names());
        std::vector<std::size_t> places;
        std::vector<Seg> copies;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Seg copy = segments()[rows[i]];
            copy.name = names[i];
            // Each copy right after its original, which the copies before it have moved down.
            places.push_back(rows[i] + i + 1);
            copies.push_back(std::move(copy));
        }
        model().insert(std::move(places), std::move(copies),
                       segments_step_text(QStringLiteral("Дублирование участка"),
                                          QStringLiteral("Дублирование участков"), originals));
    }
    std::unique_ptr<QMimeData> _copy_rows(const std::vector<std::size_t>& rows) const final {
        std::vector<Seg> copied;
        copied.reserve(rows.size());
        for (const std::size_t row : rows)
            copied.push_back(segments()[row]);
        return segments_mime_data(copied);
    }
    bool _paste_segments(const QMimeData& data, std::size_t at) final {
        auto reading = read_segments_mime(data);
        if (!reading)
            return false;
        if (!reading->errors.empty()) {
            prompts().warning(this, _paste_title(),
                              QStringLiteral("Участки из буфера обмена не прочитаны: ") +
                                  QString::fromStdString(reading->errors.front()));
            return true;
        }
        auto& project = reading->project;
        std::vector<Seg>* mine = nullptr;
        bool others = false;
        if constexpr (std::is_same_v<Seg, models::Segment>) {
            mine = &project.pipes;
            others = !project.roofs.empty();
        } else {
            mine = &project.roofs;
            others = !project.pipes.empty();
        }
        if (mine->empty() && others) {
            prompts().warning(
                this, _paste_title(),
                std::is_same_v<Seg, models::Segment>
                    ? QStringLiteral("В буфере обмена участки кровли: их можно вставить только "
                                     "в расчёт кровли.")
                    : QStringLiteral("В буфере обмена участки труб: их можно вставить только в "
                                     "расчёт труб."));
            return true;
        }
        if (mine->empty())
            return false;
        _insert_pasted(std::move(*mine), at);
        return true;
    }

    void _open_session(std::size_t index) final {
        const Seg& segment = segments()[index];
        _edit = EditSession{index, segment, segment, _pages_record()};
    }
    void _close_session(bool saved) final {
        if (!_edit)
            return;
        if (!saved) {
            _show_on_pages(_edit->pages_before);
            _edit.reset();
            return;
        }
        Seg edited = _edited();
        const std::size_t row = _edit->row;
        _edit.reset();
        const QString text = QStringLiteral("Изменение участка «") +
                             QString::fromStdString(edited.name) + QStringLiteral("»");
        model().replace({row}, std::vector<Seg>{std::move(edited)}, text);
    }
    bool _edit_changes() const final { return _edit && !(_edited() == _edit->original); }
    std::string _edited_name() const final { return _edited().name; }
    std::string _name_before_edit() const final {
        return _edit ? _edit->original.name : std::string();
    }
    std::optional<QString> _trace_shown(trace::TraceSink& sink) const final {
        if (!_shown_segment)
            return QString();
        return _trace(*_shown_segment, sink);
    }

    std::optional<EditSession> _edit;
    std::optional<Seg> _shown_segment;
};

} // namespace fervandix::ui
