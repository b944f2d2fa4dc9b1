/*
 * Turns a list file or pasted text into a table with a column mapping, and shows the two in a
 * dialog where the user can correct the mapping before the good rows are imported. The loaders
 * return a LineListSource; the dialog keeps it as `_source` and computes `_preview` from it, and
 * the row model reads both through bare pointers. A change of field, unit or sheet ends in
 * _recheck, which detaches the model, rebuilds the preview, attaches the model again and refreshes
 * the labels, the current row and the import button. The choosers are set from the mapping with
 * their signals blocked, so that showing a choice does not count as making one.
 */
#include "ui/line_list_dialog.h"

#include "config/constants.h"
#include "utils/number_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

namespace {

using linelist::ListField;

// The length comes from the view, so the text need not end in a zero byte. The bytes are taken as
// UTF-8.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A figure as the list would hold it: "57", "3.5", without a trailing ".0".
QString plain(double value) {
    std::string text = numfmt::shortest(value);
    // Something must stand before the ".0": "57.0" becomes "57". For a text of one character
    // size() - 2 would wrap around.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return qs(text);
}

// Metres with at most three decimals, as the length page shows them.
QString metres(double millimetres) {
    std::string text = numfmt::fixed(millimetres / 1000.0, 3);
    // Without a point there are no decimals to cut, and the zeros of a whole number must stay.
    // 3500 mm goes from "3.500" to "3.5"; 12000 mm from "12.000" to "12." and then "12".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return qs(text);
}

// A header cell may hold line breaks (a wrapped header); one line reads better in a table.
QString one_line(const std::string& text) {
    QString out = qs(text);
    // A "\r\n" becomes two spaces here; simplified() then folds each run of white space into one
    // space and trims the ends.
    out.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return out.simplified();
}

QString quoted(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

// Gives the genitive that follows "место только для N". 1 and 21 take "участка"; 11 and 111 end in
// 1 too, but the test of the last two digits catches them first and gives "участков", as for 0, 2
// and 5.
QString segment_word(std::size_t n) {
    const std::size_t last2 = n % 100;
    const std::size_t last = n % 10;
    if (last2 >= 11 && last2 <= 14)
        return QStringLiteral("участков");
    if (last == 1)
        return QStringLiteral("участка");
    return QStringLiteral("участков");
}

// A binary search, so the table's rows must stand in rising order of `number`. Numbers may have
// gaps: with rows 4 and 7, a search for 5 lands on 7, and the equality test turns that into null.
// The pointer leads into the table's own vector and is good only until that changes.
const linelist::SourceRow* source_row(const linelist::SourceTable& table, int number) {
    const auto it = std::lower_bound(
        table.rows.begin(), table.rows.end(), number,
        [](const linelist::SourceRow& row, int wanted) { return row.number < wanted; });
    return it != table.rows.end() && it->number == number ? &*it : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

LineListRowsModel::LineListRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Takes no ownership: both objects must stay alive and unchanged until the next call replaces the
// pointers. The assignments stand between beginResetModel and endResetModel so that attached views
// drop what they remember of the old rows. A `name_column` below zero means that no column gives
// the names.
void LineListRowsModel::set_preview(const linelist::ImportPreview* preview,
                                    const linelist::SourceTable* table, int name_column) {
    beginResetModel();
    _preview = preview;
    _table = table;
    _name_column = name_column;
    endResetModel();
}

int LineListRowsModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no child rows, hence 0 for a valid parent. A null preview makes the
    // model empty, which is its state between two previews.
    if (parent.isValid() || _preview == nullptr)
        return 0;
    return static_cast<int>(_preview->rows.size());
}

int LineListRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

// A refused row gives its problems, joined with `separator`. A good row names the fields whose
// empty cells took starting values, joined with commas whatever the separator is. A good row with
// no such cells gives an empty text, which _show_details takes as the sign to say that the row
// will be imported.
QString LineListRowsModel::remarks(const linelist::RowCheck& row, const QString& separator) {
    QStringList parts;
    if (!row.ok()) {
        for (const auto& problem : row.problems) {
            QString text = problem.column.empty()
                               ? QString()
                               : QStringLiteral("столбец ") + quoted(one_line(problem.column)) +
                                     QStringLiteral(": ");
            parts << text + qs(problem.reason);
        }
        return parts.join(separator);
    }
    if (row.empty_cells.empty())
        return QString();
    for (const ListField field : row.empty_cells)
        parts << quoted(qs(linelist::field_info(field).label));
    return QStringLiteral("пустые ячейки, взяты начальные значения: ") +
           parts.join(QStringLiteral(", "));
}

QVariant LineListRowsModel::data(const QModelIndex& index, int role) const {
    // The row is compared with the current preview because a caller may still hold an index from a
    // longer one. After this each role is answered by its own test, and what reaches the switch is
    // a request for display text.
    if (!index.isValid() || _preview == nullptr || index.row() >= rowCount())
        return {};
    const linelist::RowCheck& row = _preview->rows[static_cast<std::size_t>(index.row())];
    const bool ok = row.ok();
    // The same mark is given for each column of the row. The dialog's filter looks for the text
    // "1", so the values here and there must agree.
    if (role == PROBLEM_ROLE)
        return ok ? QStringLiteral("0") : QStringLiteral("1");
    if (role == Qt::ForegroundRole && !ok &&
        (index.column() == Status || index.column() == Remarks))
        return QColor(0xB0, 0x1E, 0x1E);
    if (role == Qt::BackgroundRole && !ok)
        return QColor(0xFD, 0xEC, 0xEA);
    if (role == Qt::TextAlignmentRole) {
        const bool figure =
            index.column() == RowNumber || index.column() == Size || index.column() == Length;
        return QVariant::fromValue(Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft));
    }
    // The tooltip puts each problem on a line of its own, where the cell joins them with "; ".
    if (role == Qt::ToolTipRole && index.column() == Remarks)
        return remarks(row, QStringLiteral("\n"));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case RowNumber:
        return row.row;
    case Status:
        return ok ? QStringLiteral("будет импортирована") : QStringLiteral("ошибка");
    case Name:
        if (ok)
            return qs(row.record.name);
        // A refused row has no segment; its name as the list gives it still tells it apart.
        if (_table != nullptr && _name_column >= 0) {
            // The link between preview and table is the row number, not the position: an index
            // into the preview's rows need not fit the table's rows.
            if (const auto* source = source_row(*_table, row.row))
                return one_line(
                    linelist::cell_text(linelist::SourceTable::cell(*source, _name_column)));
        }
        return QString();
    case Size:
        // A diameter of 57 and a wall of 3.5 show as "57×3.5". A refused row shows no figures here
        // or in the length column, as its record is not to be relied on.
        return ok ? plain(row.record.diameter_mm) + QStringLiteral("×") + plain(row.record.wall_mm)
                  : QString();
    case Length:
        return ok ? metres(row.record.length_mm) : QString();
    case Remarks:
        return remarks(row, QStringLiteral("; "));
    default:
        return {};
    }
}

QVariant LineListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case RowNumber:
        return QStringLiteral("Строка");
    case Status:
        return QStringLiteral("Состояние");
    case Name:
        return QStringLiteral("Наименование");
    case Size:
        return QStringLiteral("Dн×s, мм");
    case Length:
        return QStringLiteral("Длина, м");
    case Remarks:
        return QStringLiteral("Замечания");
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------

ooxml::Result<LineListSource> load_line_list(const QString& path, const std::string& sheet) {
    linelist::ReadOptions options;
    options.sheet = sheet;
    auto table = linelist::read_list_file(path.toStdString(), options);
    if (!table)
        return table.error();
    const std::string shown = QDir::toNativeSeparators(path).toStdString();
    // Puts the file's name in front of a message. The reader's own error above is passed on
    // unchanged; the later steps' errors go through this.
    const auto named = [&shown](const std::string& message) {
        return ooxml::make_error("«" + shown + "»: " + message);
    };
    // A workbook's first sheet without a list (a title page, notes) is passed over for the
    // first sheet with one; the sheet chooser lets the user switch back.
    auto mapping = linelist::recognise_list(path.toStdString(), table.value(), options);
    if (!mapping)
        return named(mapping.error().message);
    // Has to follow recognise_list, because it needs the mapping and the table that mapping
    // belongs to, which by now may be another sheet's.
    if (const auto refused = linelist::refuse_length(table.value(), mapping.value()))
        return named(*refused);
    return LineListSource{path, std::move(table).value(), std::move(mapping).value()};
}

// Takes the same steps as load_line_list for bytes already in memory, moved into the reader. There
// is no file name to put before a message, and the empty path in the result is what makes the
// dialog's heading speak of the clipboard.
ooxml::Result<LineListSource> load_pasted_line_list(std::string text) {
    auto table = linelist::read_list_bytes(std::move(text));
    if (!table)
        return table.error();
    auto mapping = linelist::recognise_columns(table.value());
    if (!mapping)
        return mapping.error();
    if (const auto refused = linelist::refuse_length(table.value(), mapping.value()))
        return ooxml::make_error(*refused);
    return LineListSource{QString(), std::move(table).value(), std::move(mapping).value()};
}

// ---------------------------------------------------------------------------------------------

int LineListDialog::chooser_index(std::optional<ListField> field) {
    // Entry 0 of a field chooser is "not used", so the field at position i of list_fields() is
    // entry i + 1: the third field, i = 2, has index 3. A field that is not in the list gives 0 as
    // well. _chooser_changed does the reverse, and _fill_columns must add the entries in this same
    // order.
    if (!field)
        return 0;
    const auto fields = linelist::list_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].field == *field)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Builds the widgets, then connects them, and only then fills them through _fill_columns and
// _recheck. The order matters: those two write to the labels, the filter, the row view and the
// buttons, and put the buttons into the tab order, so all of these must exist by then.
LineListDialog::LineListDialog(LineListSource source, std::vector<std::string> project_names,
                               std::size_t room, QWidget* parent)
    : QDialog(parent), _source(std::move(source)), _project_names(std::move(project_names)),
      _room(room) {
    setWindowTitle(QStringLiteral("Импорт списка линий"));
    setObjectName(QStringLiteral("line_list_dialog"));
    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));

    auto* layout = new QVBoxLayout(this);

    // What was read: the file, and where its header row is, so that a wrong sheet or a title
    // taken for the header shows at once.
    auto* top = new QHBoxLayout();
    _heading = new QLabel(this);
    _heading->setWordWrap(true);
    _heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(_heading, 1);
    // With a single sheet, or none, no chooser is made; the code that uses `sheet_box` later tests
    // it for null.
    if (_source.table.sheets.size() > 1) {
        auto* sheet_label = new QLabel(QStringLiteral("Лист:"), this);
        sheet_box = new QComboBox(this);
        sheet_box->setObjectName(QStringLiteral("line_list_sheet"));
        for (const auto& title : _source.table.sheets)
            sheet_box->addItem(qs(title));
        // findText gives -1 for a title that is not there, and max turns that into the first
        // entry. The index is set before the signal is connected, as otherwise this first choice
        // would make _choose_sheet read the file again.
        sheet_box->setCurrentIndex(
            std::max(0, sheet_box->findText(qs(_source.table.sheet), Qt::MatchExactly)));
        sheet_label->setBuddy(sheet_box);
        top->addWidget(sheet_label);
        top->addWidget(sheet_box);
        connect(sheet_box, &QComboBox::currentIndexChanged, this, &LineListDialog::_choose_sheet);
    }
    layout->addLayout(top);

    error_label = new QLabel(this);
    error_label->setObjectName(QStringLiteral("line_list_error"));
    error_label->setWordWrap(true);
    error_label->setStyleSheet(QStringLiteral("color: #B01E1E;"));
    error_label->hide();
    layout->addWidget(error_label);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);

    auto* columns_box = new QGroupBox(QStringLiteral("Столбцы списка и поля участка"), splitter);
    auto* columns_layout = new QVBoxLayout(columns_box);
    // _fill_columns and _sync_choosers address these five columns by the plain numbers 0 to 4, so
    // a new order here has to be carried over to both.
    columns_view = new QTableWidget(0, 5, columns_box);
    columns_view->setObjectName(QStringLiteral("line_list_columns"));
    columns_view->setHorizontalHeaderLabels(
        {QStringLiteral("Столбец"), QStringLiteral("Заголовок в списке"),
         QStringLiteral("Поле участка"), QStringLiteral("Единица"), QStringLiteral("Примечание")});
    columns_view->verticalHeader()->hide();
    columns_view->setSelectionMode(QAbstractItemView::NoSelection);
    columns_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab walks through the field choosers and on to the rows, not from cell to cell.
    columns_view->setTabKeyNavigation(false);
    columns_view->setFocusPolicy(Qt::NoFocus);
    columns_view->horizontalHeader()->setStretchLastSection(true);
    columns_view->setMinimumHeight(4 * (fontMetrics().height() + 12));
    columns_layout->addWidget(columns_view, 1);
    // Why nothing can be imported as the columns are: said above the notes, in red, so that
    // the column to choose is found before the rows are looked at.
    columns_label = new QLabel(columns_box);
    columns_label->setObjectName(QStringLiteral("line_list_columns_problem"));
    columns_label->setWordWrap(true);
    columns_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    columns_label->setStyleSheet(QStringLiteral("color: #B01E1E;"));
    columns_label->hide();
    columns_layout->addWidget(columns_label);
    // What the columns leave out can run to several lines; on a low screen it scrolls
    // instead of squeezing the tables.
    auto* notes = new QWidget();
    auto* notes_layout = new QVBoxLayout(notes);
    notes_layout->setContentsMargins(0, 0, 0, 0);
    unused_label = new QLabel(notes);
    unused_label->setObjectName(QStringLiteral("line_list_unused"));
    unused_label->setWordWrap(true);
    unused_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The columns left out come first: a column the user expected to be read shows at once.
    notes_layout->addWidget(unused_label);
    defaulted_label = new QLabel(notes);
    defaulted_label->setObjectName(QStringLiteral("line_list_defaulted"));
    defaulted_label->setWordWrap(true);
    defaulted_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes_layout->addWidget(defaulted_label);
    notes_layout->addStretch(1);
    auto* notes_area = new QScrollArea(columns_box);
    // The scroll area takes ownership of `notes`, which was made without a parent. Its layout must
    // be in place before this call.
    notes_area->setWidget(notes);
    notes_area->setWidgetResizable(true);
    notes_area->setFrameShape(QFrame::NoFrame);
    notes_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes_area->setFocusPolicy(Qt::NoFocus);
    const int line = fontMetrics().lineSpacing();
    notes_area->setMinimumHeight(2 * line + 6);
    notes_area->setMaximumHeight(5 * line + 12);
    columns_layout->addWidget(notes_area);

    auto* rows_box = new QGroupBox(QStringLiteral("Строки списка"), splitter);
    auto* rows_layout = new QVBoxLayout(rows_box);
    only_problems = new QCheckBox(rows_box);
    only_problems->setObjectName(QStringLiteral("line_list_only_problems"));
    rows_layout->addWidget(only_problems);
    _model = new LineListRowsModel(this);
    _filter = new QSortFilterProxyModel(this);
    _filter->setSourceModel(_model);
    // The filter compares the model's problem mark instead of the shown text. That mark is the
    // same in each column of a row, so the key column below only has to be a valid one.
    _filter->setFilterRole(LineListRowsModel::PROBLEM_ROLE);
    _filter->setFilterKeyColumn(LineListRowsModel::RowNumber);
    rows_view = new QTableView(rows_box);
    rows_view->setObjectName(QStringLiteral("line_list_rows"));
    rows_view->setModel(_filter);
    rows_view->verticalHeader()->hide();
    rows_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rows_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    rows_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_view->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_view->setTabKeyNavigation(false);
    // Rows stay one line high. Remarks too long for the cell end in an ellipsis and can be read
    // whole in the tooltip or in `details_label`.
    rows_view->setWordWrap(false);
    rows_view->setTextElideMode(Qt::ElideRight);
    // Fixed widths: measuring thousands of rows to fit them would stall the dialog.
    {
        const QFontMetrics metrics = fontMetrics();
        auto* header = rows_view->horizontalHeader();
        header->setStretchLastSection(true);
        header->setSectionResizeMode(QHeaderView::Interactive);
        // A column's width is that of a sample text in the dialog's font plus 24 pixels, whatever
        // the rows hold.
        const auto width = [&](const QString& sample) {
            return metrics.horizontalAdvance(sample) + 24;
        };
        rows_view->setColumnWidth(LineListRowsModel::RowNumber, width(QStringLiteral("Строка")));
        rows_view->setColumnWidth(LineListRowsModel::Status,
                                  width(QStringLiteral("будет импортирована")));
        rows_view->setColumnWidth(LineListRowsModel::Name,
                                  width(QStringLiteral("Участок обогрева 10-ПР-0000-01")));
        rows_view->setColumnWidth(LineListRowsModel::Size, width(QStringLiteral("1220×12.5")));
        rows_view->setColumnWidth(LineListRowsModel::Length, width(QStringLiteral("Длина, м")));
    }
    rows_view->setMinimumHeight(5 * (fontMetrics().height() + 8));
    rows_layout->addWidget(rows_view, 1);
    details_label = new QLabel(rows_box);
    details_label->setObjectName(QStringLiteral("line_list_details"));
    details_label->setWordWrap(true);
    details_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines are kept free, so that the layout need not move as rows with one and two lines of
    // remarks are walked through.
    details_label->setMinimumHeight(2 * fontMetrics().lineSpacing());
    details_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rows_layout->addWidget(details_label);

    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout();
    counts_label = new QLabel(this);
    counts_label->setObjectName(QStringLiteral("line_list_counts"));
    counts_label->setWordWrap(true);
    counts_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    bottom->addWidget(counts_label, 1);
    import_button = new QPushButton(QStringLiteral("Импортировать"), this);
    import_button->setObjectName(QStringLiteral("line_list_import"));
    cancel_button = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_button->setObjectName(QStringLiteral("line_list_cancel"));
    // Enter imports (when it can); Escape and "Отмена" leave the project as it was.
    import_button->setDefault(true);
    import_button->setAutoDefault(true);
    // With autoDefault off, focus on this button does not make it the one that Enter presses.
    cancel_button->setAutoDefault(false);
    bottom->addWidget(import_button);
    bottom->addWidget(cancel_button);
    layout->addLayout(bottom);

    // The rule is asked again at the click, so accepting does not rest on the button's enabled
    // state alone.
    connect(import_button, &QPushButton::clicked, this, [this] {
        if (can_import())
            accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(only_problems, &QCheckBox::toggled, this, [this](bool on) {
        // An empty pattern lets each row through; "1" keeps the refused ones. Since the filter can
        // take the current row away, the details are written again after it.
        _filter->setFilterFixedString(on ? QStringLiteral("1") : QString());
        _show_details();
    });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(rows_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LineListDialog::_show_details);

    _fill_columns();
    _recheck();
    _size_to_screen();
    import_button->setFocus();
}

LineListDialog::~LineListDialog() {
    // The model points into the preview, which goes before the model's parent deletes it.
    _model->set_preview(nullptr, nullptr, -1);
}

// All conditions must hold at once: the sheet was read, at least one row is good, the good rows
// fit, no required field lacks a column and no column lacks a unit it needs. With room for 5 and 6
// good rows the answer is no; the list is not cut to the first five.
bool LineListDialog::can_import() const {
    const std::size_t good = _preview.importable();
    return !_sheet_failed && good > 0 && good <= _room &&
           _source.mapping.missing_required().empty() &&
           _source.mapping.columns_without_unit().empty();
}

// assign is given the whole mapping, so all the choosers are set from it again, not just the one
// of this column.
void LineListDialog::set_column_field(int column, std::optional<ListField> field) {
    linelist::assign(_source.mapping, column, field);
    _sync_choosers();
    _recheck();
}

// Builds a table row for each column of the mapping, at the start and after a change of sheet. The
// vectors are emptied first, as the table owns the combo boxes they point to and drops them when
// it is refilled. Afterwards table row i, `_choosers[i]`, `_unit_choosers[i]` and the mapping's
// column i all stand for the same column, which _sync_choosers relies on.
void LineListDialog::_fill_columns() {
    const QSignalBlocker blocker(columns_view);
    _choosers.clear();
    _unit_choosers.clear();
    columns_view->clearContents();
    columns_view->setRowCount(static_cast<int>(_source.mapping.columns.size()));
    int row = 0;
    // Carries the tab chain along: the sheet chooser if there is one, then field and unit of each
    // row, then the check box, the rows and the buttons. setTabOrder links one pair at a time, so
    // each call needs the widget before.
    QWidget* previous = sheet_box;
    for (const auto& use : _source.mapping.columns) {
        auto* letter = new QTableWidgetItem(qs(linelist::column_letters(use.column)));
        letter->setTextAlignment(Qt::AlignCenter);
        columns_view->setItem(row, 0, letter);
        const QString header =
            use.header.empty() ? QStringLiteral("(без заголовка)") : one_line(use.header);
        auto* header_item = new QTableWidgetItem(header);
        header_item->setToolTip(header);
        columns_view->setItem(row, 1, header_item);
        auto* chooser = new QComboBox();
        chooser->setObjectName(QStringLiteral("line_list_field_") +
                               qs(linelist::column_letters(use.column)));
        chooser->addItem(qs(linelist::NOT_USED));
        for (const auto& info : linelist::list_fields())
            chooser->addItem(qs(info.label));
        chooser->setFocusPolicy(Qt::StrongFocus);
        columns_view->setCellWidget(row, 2, chooser);
        // The lambdas below keep the list's own column number by value. They run long after this
        // loop, when `use` is gone and the mapping it referred to may have been replaced.
        const int column = use.column;
        // Connected after the entries are in: the first addItem moves the index from -1 to 0,
        // which would otherwise be taken for the user's choice.
        connect(chooser, &QComboBox::currentIndexChanged, this,
                [this, column](int index) { _chooser_changed(column, index); });
        // setTabOrder needs both widgets in one window, so it follows setCellWidget, which gives
        // the chooser its place in the dialog.
        if (previous != nullptr)
            setTabOrder(previous, chooser);
        previous = chooser;
        _choosers.push_back(chooser);

        // The unit of a column of lengths or diameters: what its numbers mean is the user's
        // to say when the header does not.
        auto* unit = new QComboBox();
        unit->setObjectName(QStringLiteral("line_list_unit_") +
                            qs(linelist::column_letters(use.column)));
        for (const auto name : linelist::LENGTH_UNITS)
            unit->addItem(qs(name));
        unit->setFocusPolicy(Qt::StrongFocus);
        columns_view->setCellWidget(row, 3, unit);
        // The entries stand in the order of LENGTH_UNITS, so the index picks the unit. -1, nothing
        // chosen, is turned away before the cast would make a huge number of it.
        connect(unit, &QComboBox::currentIndexChanged, this, [this, column](int index) {
            if (index >= 0 && static_cast<std::size_t>(index) < linelist::LENGTH_UNITS.size())
                set_column_unit(column, linelist::LENGTH_UNITS[static_cast<std::size_t>(index)]);
        });
        setTabOrder(previous, unit);
        previous = unit;
        _unit_choosers.push_back(unit);
        // The note's item must exist before _sync_choosers runs below, since that fills an item it
        // finds and creates none.
        columns_view->setItem(row, 4, new QTableWidgetItem());
        ++row;
    }
    // Null here means that there is neither a sheet chooser nor a single column.
    if (previous != nullptr)
        setTabOrder(previous, only_problems);
    setTabOrder(only_problems, rows_view);
    setTabOrder(rows_view, import_button);
    setTabOrder(import_button, cancel_button);
    _sync_choosers();

    auto* header = columns_view->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    const QFontMetrics metrics = fontMetrics();
    // Finds the longest field label in the dialog's font; the 48 pixels added below leave space
    // for the combo box around the text.
    int chooser_width = 0;
    for (const auto& info : linelist::list_fields())
        chooser_width = std::max(chooser_width, metrics.horizontalAdvance(qs(info.label)));
    columns_view->setColumnWidth(
        1, metrics.horizontalAdvance(QStringLiteral("Мин. температура окружающей среды, °C")) + 16);
    columns_view->setColumnWidth(2, chooser_width + 48);
    // A row must be high enough for a combo box. Without any column there is no chooser to ask,
    // and the text height alone decides.
    columns_view->verticalHeader()->setDefaultSectionSize(std::max(
        metrics.height() + 10, _choosers.empty() ? 0 : _choosers.front()->sizeHint().height()));
}

// The unit decides how the column's numbers are read, so the rows are checked again, as after a
// change of field.
void LineListDialog::set_column_unit(int column, std::string_view unit) {
    linelist::set_unit(_source.mapping, column, unit);
    _sync_choosers();
    _recheck();
}

// Carries the mapping into the widgets, not the other way round. Each combo box is changed under a
// QSignalBlocker: without it setCurrentIndex would call _chooser_changed or set_column_unit, which
// change the mapping and come back here.
void LineListDialog::_sync_choosers() {
    for (std::size_t i = 0; i < _choosers.size() && i < _source.mapping.columns.size(); ++i) {
        const auto& use = _source.mapping.columns[i];
        {
            const QSignalBlocker blocker(_choosers[i]);
            _choosers[i]->setCurrentIndex(chooser_index(use.field));
        }
        if (i < _unit_choosers.size()) {
            QComboBox* unit = _unit_choosers[i];
            const QSignalBlocker blocker(unit);
            const bool length = use.field && linelist::takes_length_unit(*use.field);
            unit->setEnabled(length);
            // Nothing chosen shows the placeholder: "не выбрана" where a choice is needed.
            unit->setPlaceholderText(length ? QStringLiteral("не выбрана") : QStringLiteral("—"));
            // findText gives -1 for a unit that is not among the entries, so an unknown unit shows
            // as not chosen, just like a missing one. The note and the text under the table tell
            // more.
            unit->setCurrentIndex(length ? unit->findText(qs(use.length_unit)) : -1);
        }
        // A column gets one note, the first that applies: the mapping's own, the unit of a field
        // that takes no length unit, an unused header, an empty column. A column with a header and
        // no field is said not to be imported if it has values; without values it is called empty.
        QString note = qs(use.note);
        // A length's unit shows in its chooser.
        if (note.isEmpty() && use.field && !use.unit.empty() &&
            !linelist::takes_length_unit(*use.field))
            note = QStringLiteral("единица: ") + qs(use.unit);
        if (note.isEmpty() && !use.field && !use.header.empty() && use.has_values)
            note = QStringLiteral("заголовок не распознан, столбец не импортируется");
        if (note.isEmpty() && !use.has_values)
            note = QStringLiteral("столбец пуст");
        if (auto* item = columns_view->item(static_cast<int>(i), 4)) {
            item->setText(note);
            item->setToolTip(note);
        }
    }
}

// The reverse of chooser_index: index 3 gives the field at position 2. Index 0 and -1 both leave
// `field` empty, which stands for "not used".
void LineListDialog::_chooser_changed(int column, int index) {
    const auto fields = linelist::list_fields();
    std::optional<ListField> field;
    if (index > 0 && static_cast<std::size_t>(index) <= fields.size())
        field = fields[static_cast<std::size_t>(index) - 1].field;
    set_column_field(column, field);
}

// Works everything shown out anew from `_source`, the project's names and `_sheet_failed`. It must
// run after each change to these; the "only problems" box is left as the user set it.
void LineListDialog::_recheck() {
    // The assignment below frees the rows the model points to, so the model is detached first and
    // no view can ask for them in between.
    _model->set_preview(nullptr, nullptr, -1);
    // After a failed change of sheet the table still holds the rows of the sheet before. An empty
    // preview keeps them from being shown under the new sheet's name.
    if (_sheet_failed) {
        _preview = linelist::ImportPreview{};
    } else {
        _preview = linelist::check_rows(_source.table, _source.mapping, _project_names);
    }
    // column_of gives null when no column is assigned to the name; the model is then told -1 and
    // leaves the names of refused rows blank.
    const auto* name = _source.mapping.column_of(ListField::Name);
    _model->set_preview(&_preview, &_source.table, name != nullptr ? name->column : -1);

    QString heading = _source.path.isEmpty()
                          ? QStringLiteral("Из буфера обмена")
                          : QStringLiteral("Файл ") + quoted(QFileInfo(_source.path).fileName());
    if (_source.table.format == linelist::ListFormat::Xlsx) {
        heading += QStringLiteral(", лист ") + quoted(qs(_source.table.sheet));
    } else {
        // A tab would be invisible between quotes, so it is named in words; other separators are
        // shown as they are.
        const QString separator = _source.table.separator == '\t'
                                      ? QStringLiteral("табуляция")
                                      : quoted(QString(QLatin1Char(_source.table.separator)));
        heading += QStringLiteral(" (CSV, ") + qs(_source.table.encoding) +
                   QStringLiteral(", разделитель ") + separator + QStringLiteral(")");
    }
    // After a failed sheet the mapping is a blank one, so its header row would say nothing about
    // the list.
    if (!_sheet_failed) {
        heading +=
            QStringLiteral(". Строка заголовков: ") + QString::number(_source.mapping.header_row);
        if (_preview.skipped_numbering_row > 0)
            heading += QStringLiteral("; строка ") +
                       QString::number(_preview.skipped_numbering_row) +
                       QStringLiteral(" с номерами столбцов пропущена");
        heading += QStringLiteral(".");
    }
    _heading->setText(heading);

    QStringList defaulted;
    for (const auto& entry : _preview.defaulted)
        defaulted << quoted(qs(linelist::field_info(entry.field).label)) + QStringLiteral(" = ") +
                         qs(entry.value);
    defaulted_label->setText(
        defaulted.isEmpty()
            ? QStringLiteral("Каждое поле участка берётся из своего столбца.")
            : QStringLiteral("Без столбца, у всех строк начальное значение со страниц ввода: ") +
                  defaulted.join(QStringLiteral("; ")) + QStringLiteral("."));
    QStringList unused;
    for (const auto& header : _preview.unused_columns)
        unused << quoted(one_line(header));
    unused_label->setText(unused.isEmpty()
                              ? QStringLiteral("Все столбцы списка используются.")
                              : QStringLiteral("Не импортируются (неизвестные или отключённые) "
                                               "столбцы: ") +
                                    unused.join(QStringLiteral(", ")) + QStringLiteral("."));
    // With the empty preview of a failed sheet both lists are empty, and the labels would claim
    // that each column is used and each field has its own.
    unused_label->setVisible(!_sheet_failed);
    defaulted_label->setVisible(!_sheet_failed);

    // Each text here stands for a reason why can_import refuses: a required field without a
    // column, or a column without a usable unit. They are gathered one per line, so that the user
    // sees them together and not one after another.
    QStringList blockers;
    if (const std::string missing = linelist::missing_columns_text(_source.mapping);
        !missing.empty())
        blockers << QStringLiteral("Список нельзя импортировать: ") + qs(missing) +
                        QStringLiteral(". Выберите столбец в графе «Поле участка».");
    for (const linelist::ColumnUse* use : _source.mapping.columns_without_unit()) {
        blockers << QStringLiteral("Столбец ") + quoted(one_line(linelist::column_name(*use))) +
                        QStringLiteral(": ") +
                        (use->unit.empty() ? QStringLiteral("единица не указана")
                                           : QStringLiteral("единица ") + quoted(qs(use->unit)) +
                                                 QStringLiteral(" неизвестна")) +
                        QStringLiteral(", значения не прочитаны. Выберите м, см или мм в графе "
                                       "«Единица».");
    }
    columns_label->setText(blockers.join(QLatin1Char('\n')));
    // A failed sheet leaves a blank mapping, which could make required columns look missing;
    // `error_label` already tells the reason in that case.
    columns_label->setVisible(!_sheet_failed && !blockers.isEmpty());

    const std::size_t bad = _preview.rows.size() - _preview.importable();
    only_problems->setText(QStringLiteral("Только строки с ошибками (") + QString::number(bad) +
                           QStringLiteral(")"));
    // A checked box stays enabled even when the last problem is gone. Otherwise the user could not
    // clear it and would be left with an empty table.
    only_problems->setEnabled(bad > 0 || only_problems->isChecked());

    // The first row with a problem is the one to look at first.
    int first = 0;
    for (std::size_t i = 0; i < _preview.rows.size(); ++i) {
        if (!_preview.rows[i].ok()) {
            first = static_cast<int>(i);
            break;
        }
    }
    // The index is invalid when there are no rows or the filter hides this one, for example row 0
    // of a list without problems while the box is checked. The view's current row is then left
    // alone.
    const QModelIndex start = _filter->mapFromSource(_model->index(first, 0));
    if (start.isValid()) {
        rows_view->setCurrentIndex(start);
        rows_view->scrollTo(start, QAbstractItemView::PositionAtCenter);
    }
    // Called outright, because the selection signal need not come when no row could be made
    // current.
    _show_details();
    _show_counts();
}

// Adds one sentence to the summary, the gravest reason first. With 120 rows, 117 of them good, and
// room for 100, it speaks of the room; with room for 200 it says that 3 rows will not be imported.
// A list without rows gets a text of its own in place of the summary.
void LineListDialog::_show_counts() {
    if (_sheet_failed) {
        counts_label->setText(QStringLiteral("Нечего импортировать."));
        import_button->setEnabled(false);
        return;
    }
    const std::size_t good = _preview.importable();
    const std::size_t total = _preview.rows.size();
    QString text = qs(_preview.summary()) + QStringLiteral(".");
    if (total == 0) {
        text = QStringLiteral("Под строкой заголовков (строка ") +
               QString::number(_preview.header_row) +
               QStringLiteral(") нет ни одной линии: импортировать нечего.");
    } else if (good > _room) {
        text += QStringLiteral(" В проекте есть место только для ") + QString::number(_room) +
                QStringLiteral(" ") + segment_word(_room) +
                QStringLiteral(": импортировать весь список нельзя.");
    } else if (good == 0) {
        text += QStringLiteral(" Исправьте список или назначение столбцов.");
    } else if (good < total) {
        text += QStringLiteral(" Строки с ошибками (") + QString::number(total - good) +
                QStringLiteral(") не будут импортированы.");
    }
    counts_label->setText(text);
    // The counts alone do not decide: a missing column or unit keeps the button off even when the
    // text above names no obstacle.
    import_button->setEnabled(can_import());
}

// The view's index counts the filtered rows, so it is mapped back before it is used on the
// preview: with the filter on, the view's row 0 may be the preview's row 41. With no current row
// the label is cleared.
void LineListDialog::_show_details() {
    const QModelIndex current = _filter->mapToSource(rows_view->currentIndex());
    if (!current.isValid() || static_cast<std::size_t>(current.row()) >= _preview.rows.size()) {
        details_label->setText(QString());
        return;
    }
    const auto& row = _preview.rows[static_cast<std::size_t>(current.row())];
    const QString remarks = LineListRowsModel::remarks(row, QStringLiteral("\n"));
    // The number told is the row's number in the list, the one shown in the table's first column,
    // not its position in the preview.
    details_label->setText(QStringLiteral("Строка ") + QString::number(row.row) +
                           (remarks.isEmpty() ? QStringLiteral(": будет импортирована.")
                                              : QStringLiteral(": ") + remarks));
}

// Reads the file again for the chosen sheet, on the calling thread. Success replaces the whole
// source. Failure keeps the path and the sheet titles, so that another sheet can be picked, and
// blanks the mapping, which blocks the import. Either way the fields and units the user had chosen
// for the former sheet are gone.
void LineListDialog::_choose_sheet(int index) {
    if (sheet_box == nullptr || index < 0)
        return;
    const std::string title = sheet_box->itemText(index).toStdString();
    auto loaded = load_line_list(_source.path, title);
    if (loaded) {
        // The sheet's own titles (the same workbook) keep the chooser as it is.
        _source = std::move(loaded).value();
        _sheet_failed = false;
        error_label->hide();
    } else {
        _source.table.sheet = title;
        _source.mapping = linelist::ColumnMapping{};
        _sheet_failed = true;
        error_label->setText(qs(loaded.error().message));
        error_label->show();
    }
    // Setting the old choosers would not do, since the new mapping can have another number of
    // columns, or none after a failure. The rows are checked after that, which also gives the
    // model its new preview.
    _fill_columns();
    _recheck();
}

// Aims at 1180 by 820, held to 94% of the width and 90% of the height that the screen has free. On
// a free area of 1366 by 728 the limits are 1284 and 655, so the dialog becomes 1180 by 655. The
// parent's screen counts first, so that the size suits the monitor the user works on; the primary
// one stands in when there is none.
void LineListDialog::_size_to_screen() {
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    QSize size(1180, 820);
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(QSize(available.width() * 94 / 100, available.height() * 90 / 100));
    }
    resize(size);
}

} // namespace fervandix::ui
