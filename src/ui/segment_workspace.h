#pragma once

#include "ui/workspace_window.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fervandix::ui {

// A workspace over a list of segments of type `Seg`: the list (the open project's, or one of the
// window's own when given none), the segment an edit began from, what the pages showed before
// it, and the segment whose result is shown. The window supplies how the pages map to a segment.
template <class Seg> class SegmentWorkspace : public WorkspaceWindow {
  public:
    const std::vector<Seg>& segments() const { return _segments; }

    // The list as it stands outside an edit under way.
    std::vector<Seg> committed_segments() const {
        std::vector<Seg> out = _segments;
        if (_before_edit && is_editing() && static_cast<std::size_t>(editing_index()) < out.size())
            out[static_cast<std::size_t>(editing_index())] = *_before_edit;
        return out;
    }

  protected:
    // `prompts` stands in for every box and dialog (the Qt ones when null). `list` is the list
    // the window edits, and must outlive it; without one the window keeps a list of its own.
    SegmentWorkspace(std::vector<Seg>* list, std::shared_ptr<exporters::Prompts> prompts,
                     QWidget* parent)
        : WorkspaceWindow(std::move(prompts), parent),
          _segments(list != nullptr ? *list : _own_segments) {}

    std::vector<Seg>& _list() { return _segments; }

    // Appends `segment` under the name the checks give it; false when they refused it (the user
    // has been told).
    bool _add(Seg segment) {
        const auto name = _admit_new(segment.name);
        if (!name)
            return false;
        segment.name = *name;
        _segments.push_back(std::move(segment));
        _added();
        return true;
    }

    // The pages as they show now, and back onto the pages.
    virtual Seg _pages_record() const = 0;
    virtual void _show_on_pages(const Seg& record) = 0;
    // The segment being edited as saving would write it.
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
    std::size_t _count() const final { return _segments.size(); }
    std::vector<std::string> _names() const final {
        std::vector<std::string> out;
        out.reserve(_segments.size());
        for (const Seg& segment : _segments)
            out.push_back(segment.name);
        return out;
    }
    void _erase(std::size_t index) final {
        _segments.erase(_segments.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void _remember_for_edit(std::size_t index) final {
        _before_edit = _segments[index];
        _pages_before_edit = _pages_record();
    }
    void _restore_edited() final {
        const auto index = static_cast<std::size_t>(editing_index());
        if (_before_edit && index < _segments.size())
            _segments[index] = *_before_edit;
    }
    void _restore_pages() final {
        if (_pages_before_edit)
            _show_on_pages(*_pages_before_edit);
    }
    void _forget_edit() final {
        _before_edit.reset();
        _pages_before_edit.reset();
    }
    bool _edit_changes() const final { return _before_edit && !(_edited() == *_before_edit); }
    std::string _edited_name() const final { return _edited().name; }
    std::string _name_before_edit() const final {
        return _before_edit ? _before_edit->name : std::string();
    }
    void _write_edit() final { _segments[static_cast<std::size_t>(editing_index())] = _edited(); }
    std::optional<QString> _trace_shown(trace::TraceSink& sink) const final {
        if (!_shown_segment)
            return QString();
        return _trace(*_shown_segment, sink);
    }

    std::vector<Seg> _own_segments;
    std::vector<Seg>& _segments;
    std::optional<Seg> _before_edit;
    std::optional<Seg> _pages_before_edit;
    std::optional<Seg> _shown_segment;
};

} // namespace fervandix::ui
