#pragma once

#include "models/data_models.h"
#include "ui/ttr_model.h"
#include "ui/ttr_sort_model.h"

#include <QColor>
#include <QSettings>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace fervandix::ui {

class FastToolButton;

// The grid of the calculation table: a view of a TTRModel. It announces selection changes
// itself (selection_changed), so that blocking the grid's signals silences the table's
// segment_selected, and it answers the row questions the workspaces ask of it.
class TTRGrid : public QTableView {
    Q_OBJECT
  public:
    // The grid shows `shown`, a view of `model` (the rows as sorted).
    TTRGrid(TTRModel* model, QAbstractItemModel* shown, QWidget* parent = nullptr);

    int rowCount() const;
    int columnCount() const;
    // The row of the current cell, -1 when there is none.
    int currentRow() const;
    // Empties the table when `rows` is 0. Rows come from segments only, so any other count
    // leaves the table as it is; kept for callers that empty the grid this way.
    void setRowCount(int rows);

    // Rows kept in sight however small the window: a screen too low for the result page
    // scrolls the page rather than squeeze the grid down to its header.
    static constexpr int MIN_VISIBLE_ROWS = 5;
    // Room for the header, MIN_VISIBLE_ROWS rows and the horizontal scroll bar.
    QSize minimumSizeHint() const override;

  signals:
    void selection_changed();

  private:
    TTRModel* _model;
};

// The on-screen calculation table: one row per heating section of every segment that got a
// cable, 23 columns, shown through a model (TTRModel) and a view (TTRGrid). Picking a row
// announces the segment it belongs to; column widths are kept in the per-user settings between
// runs.
//
// Feeding it:
// - update_data(segments, results) starts over (one model reset); meant for opening a project.
//   It selects row 0, which announces the first segment shown.
// - insert_segment, replace_segment and remove_segment change one segment: each is a single
//   insertion, change or removal of that segment's rows (plus a change notice for the running
//   numbers after them), so that views, the selection and accessibility clients keep everything
//   else. They announce nothing (when the selected rows go, the grid moves the selection to a
//   neighbouring row, silently); call select_segment afterwards to put the selection on the
//   segment the workspace shows.
// Sorting: a click on a column's header sorts the rows by it, ascending, a second click descending,
// a third brings back the project's order (as does "Порядок проекта" in the header's context
// menu). The sort is a view (sort_model) over the model: the model's rows, its maps and the
// segment indices stay in the project's order, and a row number the grid shows is mapped through
// segment_at. A segment's rows stay together (see TTRSortModel).
//
// Segment indices are positions in the workspace's own list of segments: the table holds one
// entry for every segment, also for those without rows, and must see every change of that list.
// A workspace adding segment i calls insert_segment(i, segment, result) and select_segment(i);
// editing it, replace_segment(i, ...) and select_segment(i); deleting it, remove_segment(i) and
// select_segment of the segment it shows next. The segment list has the same three entries.
class TTRTable : public QWidget {
    Q_OBJECT
  public:
    static constexpr int COLUMN_COUNT = TTRModel::COLUMN_COUNT;
    // Header texts and default widths in pixels, by column.
    static inline const std::array<QString, COLUMN_COUNT>& HEADERS = TTRModel::HEADERS;
    static const std::array<int, COLUMN_COUNT> DEFAULT_WIDTHS;
    // Background of every cell of a segment whose calculation did not succeed.
    static inline const QColor& FAILED_ROW_COLOR = TTRModel::FAILED_ROW_COLOR;

    explicit TTRTable(QWidget* parent = nullptr);

    // Starts over from the segments and their results (the i-th result belongs to the i-th
    // segment; extra entries of the longer list are ignored) and selects row 0, which announces
    // the first segment shown. Segments without a cable ("err") get no rows.
    void update_data(const std::vector<models::Segment>& segments,
                     const std::vector<models::CalcResult>& results) noexcept;

    // One segment at a time (see above). Each returns false and changes nothing for an index out
    // of range; should the change itself fail (out of memory), the table is emptied rather than
    // left showing something else than its segments.
    bool insert_segment(int index, const models::Segment& segment,
                        const models::CalcResult& result) noexcept;
    bool replace_segment(int index, const models::Segment& segment,
                         const models::CalcResult& result) noexcept;
    bool remove_segment(int index) noexcept;
    // Removes every segment.
    void clear() noexcept;

    // Selects the first row of segment `index` and scrolls it into view without announcing it
    // (the caller knows which segment it shows). False, and the selection left as it is, when
    // the segment has no rows.
    bool select_segment(int index);
    // Selects the first row of each of the segments `indices`, as select_segment does for one
    // (any order; those without rows are left out), and scrolls segment `current`'s into view,
    // without announcing anything.
    // False, and the selection left as it is, when none of them has rows.
    bool select_segments(const std::vector<int>& indices, int current);

    // Sorts the rows by `column`, or back in the project's order for -1. The selection stays on
    // its segment, kept in sight, and nothing is announced.
    void sort_by(int column, Qt::SortOrder order = Qt::AscendingOrder);
    // The sorted column, -1 in the project's order, and its direction.
    int sort_column() const;
    Qt::SortOrder sort_order() const;
    // The segment of row `row` as shown, -1 outside the table.
    int segment_at(int row) const;

    // The text and background of a cell as shown (an empty text and no brush outside the table).
    QString cell_text(int row, int column) const;
    QBrush cell_background(int row, int column) const;

    void save_column_widths();
    void load_column_widths();
    void reset_column_widths();

    // Splits a whole count over `sections` as evenly as possible, larger shares first:
    // 5 over 3 -> 2, 2, 1. Both arguments are truncated toward zero; at least one share.
    static std::vector<int> _distribute_items(double total, double sections);

    // The settings key of column `column`: "ttr_column_" and the number.
    static QString column_key(int column);

    TTRModel* const model;
    // The rows as the grid shows them.
    TTRSortModel* const sort_model;
    // The pairs shown, in order, and for each table row the index of its pair; both are the
    // model's own, always in step with the rows. The row map is not const only because older
    // callers clear it right after emptying the grid (setRowCount(0)), when it is empty already:
    // read it, never write it.
    const std::vector<std::pair<models::Segment, models::CalcResult>>& segments_data;
    std::vector<int>& row_to_segment;

    QSettings settings{QStringLiteral("ValmoRus"), QStringLiteral("Termaven")};
    std::map<int, int> _default_widths;
    TTRGrid* table = nullptr;
    FastToolButton* btn_reset_widths = nullptr;

  signals:
    // Index of the segment (position in the lists given to update_data) of the selected row.
    void segment_selected(int index);

  public slots:
    void on_row_selected();
    void on_section_resized(int logical_index, int old_size, int new_size);

  private:
    void _setup_header();
    // A click on a header: ascending, descending, the project's order.
    void _on_header_clicked(int column);
    // The source row of row `row` as shown, -1 outside the table.
    int _source_row(int row) const;
    // Runs one change of the model; on failure the table is emptied.
    template <class Change> bool _quietly(Change change) noexcept;

    // Set while widths are applied from the store or reset, so that each single resize does not
    // store every other column's width before its own stored value has been applied.
    bool _applying_widths = false;
};

} // namespace fervandix::ui
