#pragma once

#include "models/data_models.h"

#include <QColor>
#include <QSettings>
#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <utility>
#include <vector>

class QTableWidget;

namespace fervandix::ui {

class FastToolButton;

// The on-screen calculation table: one row per heating section of every segment that got a
// cable, 23 columns. Picking a row announces the segment it belongs to; column widths are kept in
// the per-user settings between runs.
class TTRTable : public QWidget {
    Q_OBJECT
  public:
    static constexpr int COLUMN_COUNT = 23;
    // Header texts and default widths in pixels, by column.
    static const std::array<QString, COLUMN_COUNT> HEADERS;
    static const std::array<int, COLUMN_COUNT> DEFAULT_WIDTHS;
    // Background of every cell of a segment whose calculation did not succeed.
    static inline const QColor FAILED_ROW_COLOR{255, 200, 200};

    explicit TTRTable(QWidget* parent = nullptr);

    // Rebuilds the whole grid from the segments and their results (the i-th result belongs to
    // the i-th segment; extra entries of the longer list are ignored) and selects row 0, which
    // announces the first segment shown. Segments without a cable ("err") get no rows.
    void update_data(const std::vector<models::Segment>& segments,
                     const std::vector<models::CalcResult>& results) noexcept;

    // A centred, read-only cell.
    void set_cell(int row, int col, const QString& value);
    void highlight_row(int row, const QColor& color);

    void save_column_widths();
    void load_column_widths();
    void reset_column_widths();

    // Splits a whole count over `sections` as evenly as possible, larger shares first:
    // 5 over 3 -> 2, 2, 1. Both arguments are truncated toward zero; at least one share.
    static std::vector<int> _distribute_items(double total, double sections);

    // The settings key of column `column`: "ttr_column_" and the number.
    static QString column_key(int column);

    // The pairs of the last update_data, and for each table row the index of its pair.
    std::vector<std::pair<models::Segment, models::CalcResult>> segments_data;
    std::vector<int> row_to_segment;

    QSettings settings{QStringLiteral("ValmoRus"), QStringLiteral("Termaven")};
    std::map<int, int> _default_widths;
    QTableWidget* table = nullptr;
    FastToolButton* btn_reset_widths = nullptr;

  signals:
    // Index of the segment (position in the lists given to update_data) of the selected row.
    void segment_selected(int index);

  public slots:
    void on_row_selected();
    void on_section_resized(int logical_index, int old_size, int new_size);

  private:
    void _setup_header();
    void _fill(int row_count);

    // Set while widths are applied from the store or reset, so that each single resize does not
    // store every other column's width before its own stored value has been applied.
    bool _applying_widths = false;
};

} // namespace fervandix::ui
