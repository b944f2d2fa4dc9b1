#pragma once

#include "models/data_models.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace fervandix::ui {

class TTRTable;

// The rows of the calculation table: one per heating section of every segment that got a cable,
// 23 columns. The model keeps the segments and results it shows, and the texts of each segment,
// prepared once when the segment arrives. A change to one segment therefore touches only that
// segment: inserting, replacing or removing it is one insertion, change or removal of its rows
// (and a change of the running numbers after them), never a reset; only reset() starts over.
//
// Rows are found through two maps kept in step with every change: for each row the index of its
// segment, and for each segment its first row (segments without a cable own no rows but still
// count in the numbering "segment.section" of column 2).
class TTRModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int COLUMN_COUNT = 23;
    // Header texts by column.
    static const std::array<QString, COLUMN_COUNT> HEADERS;
    // Background of every cell of a segment whose calculation did not succeed.
    static inline const QColor FAILED_ROW_COLOR{255, 200, 200};

    using Pair = std::pair<models::Segment, models::CalcResult>;

    explicit TTRModel(QObject* parent = nullptr);
    ~TTRModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Starts over with the pairs (segments[i], results[i]) over the shorter list: one model
    // reset. On failure (out of memory) the model is left empty and the exception propagates.
    void reset(const std::vector<models::Segment>& segments,
               const std::vector<models::CalcResult>& results);
    // Empties the model (a reset; nothing happens when it is empty already).
    void clear();

    // The segment `segment` with its result becomes segment `index` (0 to segment_count(); the
    // later ones move up by one). False, and nothing changed, for an index out of range or when
    // the rows would not fit in an int.
    bool insert_segment(int index, const models::Segment& segment,
                        const models::CalcResult& result);
    // Segment `index` takes the new record and result; its rows change in place, and rows are
    // inserted or removed at its end when its section count changed. False for a bad index.
    bool replace_segment(int index, const models::Segment& segment,
                         const models::CalcResult& result);
    // Segment `index` and its rows go; the later segments move down by one. False for a bad
    // index.
    bool remove_segment(int index);

    // The pairs shown, in order, and for each row the index of its segment.
    const std::vector<Pair>& segments() const { return _pairs; }
    const std::vector<int>& row_to_segment() const { return _row_to_segment; }
    int segment_count() const { return static_cast<int>(_pairs.size()); }

    // The first row of segment `index`, -1 when it has none or does not exist.
    int first_row(int index) const;
    // The number of rows of segment `index`, 0 when it does not exist.
    int rows_of(int index) const;
    // The segment of row `row`, -1 outside the table.
    int segment_of_row(int row) const;
    // The text of a cell, empty outside the table.
    QString text(int row, int column) const;

    // Splits a whole count over `sections` as evenly as possible, larger shares first:
    // 5 over 3 -> 2, 2, 1. Both arguments are truncated toward zero; at least one share.
    static std::vector<int> _distribute_items(double total, double sections);

    // What one segment shows: the texts all its rows share, its per-section counts, its colour.
    struct SegmentRows {
        std::array<QString, COLUMN_COUNT> shared;
        std::vector<int> valves, supports, flanges, drains;
        int rows = 0; // 0 for a segment without a cable
        bool failed = false;
    };

  private:
    // The table reaches the row map under its old public name; see TTRTable::row_to_segment.
    friend class TTRTable;

    static SegmentRows _prepare(const models::Segment& seg, const models::CalcResult& result);
    int _total_rows() const { return _first_row.back(); }
    // Shifts the row map entries of rows [from, end) and the first rows of segments
    // [from_segment, end) after a change of `segment_delta` segments and `row_delta` rows.
    void _shift_after(int from_row, int row_delta, int from_segment, int segment_delta);
    // Tells the views that the running numbers (column 0) and, when `segments_moved`, the
    // section numbers (column 2) of the rows from `from_row` on have changed.
    void _renumbered(int from_row, bool segments_moved);

    std::vector<Pair> _pairs;
    std::vector<SegmentRows> _rows;
    std::vector<int> _row_to_segment;
    // For each segment its first row, plus the total row count as the last entry.
    std::vector<int> _first_row{0};
};

} // namespace fervandix::ui
