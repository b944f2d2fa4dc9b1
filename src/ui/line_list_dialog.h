#pragma once

#include "linelist/list_columns.h"
#include "linelist/list_import.h"
#include "linelist/source_table.h"
#include "models/data_models.h"
#include "ooxml/result.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTableWidget;

namespace fervandix::ui {

// The checked rows of a line list for a view: one line per row of the list, its number as the
// spreadsheet shows it, whether it will be imported, the main figures of its segment and its
// problems. Texts are made when a line is painted, so a list of thousands of rows costs nothing
// until it is scrolled through.
class LineListRowsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { RowNumber, Status, Name, Size, Length, Remarks, COLUMN_COUNT };
    // "1" for a row with a problem, "0" for one that will be imported (the filter's role).
    static constexpr int PROBLEM_ROLE = Qt::UserRole + 1;

    explicit LineListRowsModel(QObject* parent = nullptr);

    // The rows to show; `preview` and `table` must outlive the model or be replaced before they
    // go. `table` and the name column give a refused row its name as the list has it.
    void set_preview(const linelist::ImportPreview* preview, const linelist::SourceTable* table,
                     int name_column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The problems of a row, one per line ("столбец «Длина, м»: значение не указано"), or what
    // took start values for a good row.
    static QString remarks(const linelist::RowCheck& row, const QString& separator);

  private:
    const linelist::ImportPreview* _preview = nullptr;
    const linelist::SourceTable* _table = nullptr;
    int _name_column = -1;
};

// A list as read from its file with its columns as recognised: where the preview starts.
struct LineListSource {
    QString path;
    linelist::SourceTable table;
    linelist::ColumnMapping mapping;
};

// Reads the list at `path` and finds its columns: the sheet named, or else the first sheet
// whose header row can be recognised (the first one when none can). A list
// the preview cannot show (no file, neither xlsx nor CSV, no header row, too many rows) is
// refused with one Russian line that names the file.
ooxml::Result<LineListSource> load_line_list(const QString& path, const std::string& sheet = {});

// The same for a list pasted as text; its source has no path. Refused when the text is no list
// (no header row, too many rows).
ooxml::Result<LineListSource> load_pasted_line_list(std::string text);

// The preview of a line list before its rows become segments: which column feeds which field
// (each can be changed, "не использовать" included, and the rows are checked again at once),
// the fields that take the input pages' start values, the columns left out, every row with its
// status and problems, and the counts. "Импортировать" accepts when at least one row is good and
// the project has room for all good rows; "Отмена" and Escape reject.
class LineListDialog : public QDialog {
    Q_OBJECT
  public:
    // `project_names` are the names the project has already; `room` is how many segments it can
    // still take.
    LineListDialog(LineListSource source, std::vector<std::string> project_names,
                   std::size_t room = std::numeric_limits<std::size_t>::max(),
                   QWidget* parent = nullptr);
    ~LineListDialog() override;

    const linelist::ColumnMapping& mapping() const { return _source.mapping; }
    const linelist::ImportPreview& preview() const { return _preview; }
    const linelist::SourceTable& table() const { return _source.table; }
    // Lets list column `column` (0-based) feed `field`, nothing for "не использовать", as the
    // user's choice in the columns table does, and checks the rows again.
    void set_column_field(int column, std::optional<linelist::ListField> field);
    // Reads the numbers of list column `column` in `unit` (one of linelist::LENGTH_UNITS), as
    // the user's choice in the unit chooser does, and checks the rows again.
    void set_column_unit(int column, std::string_view unit);
    // The segments of the good rows, in list order.
    std::vector<models::Segment> records() const { return _preview.records(); }
    // Whether "Импортировать" can be pressed.
    bool can_import() const;

    // The parts a user works with (the tests reach them by name as well).
    QComboBox* sheet_box = nullptr;       // only for a workbook of several sheets
    QTableWidget* columns_view = nullptr; // one line per list column, a field chooser in each
    // A required field without a column, a column of lengths in an unknown unit.
    QLabel* columns_label = nullptr;
    QLabel* defaulted_label = nullptr; // fields without a column
    QLabel* unused_label = nullptr;    // columns that feed nothing
    QLabel* error_label = nullptr;     // a sheet that could not be read
    QCheckBox* only_problems = nullptr;
    QTableView* rows_view = nullptr;
    QLabel* details_label = nullptr; // every problem of the current row, wrapped
    QLabel* counts_label = nullptr;
    QPushButton* import_button = nullptr;
    QPushButton* cancel_button = nullptr;

    // The index of `field` in a chooser: 0 is "не использовать", then the fields in order.
    static int chooser_index(std::optional<linelist::ListField> field);

  private:
    void _fill_columns();
    void _sync_choosers();
    void _chooser_changed(int column, int index);
    void _recheck();
    void _show_counts();
    void _show_details();
    void _choose_sheet(int index);
    void _size_to_screen();

    LineListSource _source;
    std::vector<std::string> _project_names;
    std::size_t _room;
    linelist::ImportPreview _preview;
    QLabel* _heading = nullptr;
    LineListRowsModel* _model = nullptr;
    QSortFilterProxyModel* _filter = nullptr;
    std::vector<QComboBox*> _choosers;      // in the order of the mapping's columns
    std::vector<QComboBox*> _unit_choosers; // the same order; enabled for lengths only
    bool _sheet_failed = false;
};

} // namespace fervandix::ui
