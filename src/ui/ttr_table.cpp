/*
 * Builds the on-screen calculation table from three layers: a model with the rows in the project's
 * order, a sorting proxy over it, and a grid that shows the proxy. Row numbers taken from the grid
 * are rows as sorted and pass through _source_row before they reach the model; segment indices go
 * the other way, through first_row and mapFromSource. Changes of segments go to the model, and the
 * proxy and the grid follow its signals. Sorting, select_segment, select_segments and the
 * one-segment changes block the grid's signals while they work, so they do not emit
 * segment_selected. Column widths live in the settings, and _applying_widths holds back their
 * storing while many are set at once.
 */
#include "ui/ttr_table.h"

#include "ui/fast_tool_button.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

// Wide enough for the two-line headers in bold and for the usual values (the longest insulation
// material, every cable mark) in the fonts the program ships with; wider texts scroll.
const std::array<int, TTRTable::COLUMN_COUNT> TTRTable::DEFAULT_WIDTHS{
    80, 130, 70, 90,  95,  100, 70,  85,  150, 165, 70, 90,
    70, 90,  85, 115, 105, 115, 105, 115, 115, 80,  90};

namespace {

// Limits in pixels. _setup_header gives them to the header, where they bound dragging, and
// load_column_widths reads them back from there: a stored 40 or 800 is accepted, 39 or 801 is
// ignored.
constexpr int MIN_SECTION = 40;
constexpr int MAX_SECTION = 800;

} // namespace

TTRGrid::TTRGrid(TTRModel* model, QAbstractItemModel* shown, QWidget* parent)
    : QTableView(parent), _model(model) {
    // setModel gives the view its selection model, so the connection below has to come after it.
    // Another setModel later would bring a new selection model, and selection_changed would no
    // longer follow it.
    setModel(shown);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTRGrid::selection_changed);
}

// Counts the rows of the model, not of the proxy. The numbers agree because TTRSortModel reorders
// rows and overrides no filter.
int TTRGrid::rowCount() const {
    return _model->rowCount();
}

int TTRGrid::columnCount() const {
    return _model->columnCount();
}

// The number is a row as shown, after sorting. Pass it to segment_at to find its segment;
// row_to_segment is indexed by the model's rows and would give another segment once a column is
// sorted.
int TTRGrid::currentRow() const {
    return currentIndex().row();
}

QSize TTRGrid::minimumSizeHint() const {
    QSize hint = QTableView::minimumSizeHint();
    // With a header of 30 pixels, rows of 24, a scroll bar of 14 and a frame of 1 this is 30 + 5 *
    // 24 + 14 + 2 = 166. The scroll bar is counted even while it is hidden, so the minimum does
    // not jump when it appears.
    const int rows = horizontalHeader()->sizeHint().height() +
                     MIN_VISIBLE_ROWS * verticalHeader()->defaultSectionSize() +
                     horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
    hint.setHeight(std::max(hint.height(), rows));
    return hint;
}

void TTRGrid::setRowCount(int rows) {
    if (rows == 0) {
        _model->clear();
    }
}

// The initialisers depend on each other in this order: the proxy needs the model, and the two
// references are bound to containers inside the model. They stay valid because the model is a
// child of this widget and the pointer to it is const.
TTRTable::TTRTable(QWidget* parent)
    : QWidget(parent), model(new TTRModel(this)), sort_model(new TTRSortModel(model, this)),
      segments_data(model->segments()), row_to_segment(model->_row_to_segment) {
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        _default_widths[i] = DEFAULT_WIDTHS[static_cast<std::size_t>(i)];
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    table = new TTRGrid(model, sort_model, this);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setDragEnabled(false);
    table->setDragDropMode(QAbstractItemView::NoDragDrop);
    table->setSortingEnabled(false);
    table->verticalHeader()->setVisible(false);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(table, &TTRGrid::selection_changed, this, &TTRTable::on_row_selected);

    _setup_header();
    // Connected only now, so that setting the defaults does not store them.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &TTRTable::on_section_resized);

    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 5);
    buttons->addStretch();
    btn_reset_widths = new FastToolButton(this);
    btn_reset_widths->setText(QStringLiteral("Сброс ширины"));
    btn_reset_widths->setFixedHeight(28);
    btn_reset_widths->setMaximumWidth(130);
    btn_reset_widths->setToolTip(
        QStringLiteral("Вернуть ширину столбцов к значениям по умолчанию"));
    btn_reset_widths->setStyleSheet(QStringLiteral(
        "QToolButton { font-size: 11px; font-weight: 700; color: #880412; padding: 4px 11px; "
        "border: 2px solid #D0C0C0; border-radius: 4px; background-color: #FFFFFF; }\n"
        "QToolButton:hover { border-color: #880412; color: #880412; background-color: #FFFAFA; "
        "}\n"
        "QToolButton:pressed { border-color: #880412; color: #FFFFFF; background-color: "
        "#880412; }\n"
        "QToolButton:disabled { background-color: #F5F5F5; border-color: #D8D8D8; color: "
        "#B0B0B0; }"));
    connect(btn_reset_widths, &QToolButton::clicked, this, &TTRTable::reset_column_widths);
    buttons->addWidget(btn_reset_widths);
    layout->addLayout(buttons);

    // Runs after _setup_header, so a column without a usable stored width keeps its default, and
    // the section limits used for the check are already set.
    load_column_widths();
}

void TTRTable::_setup_header() {
    QHeaderView* header = table->horizontalHeader();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
    }
    for (const auto& [column, width] : _default_widths) {
        // _default_widths is a public map keyed by column, so a key past the last column is passed
        // over here and in reset_column_widths.
        if (column < table->columnCount()) {
            header->resizeSection(column, width);
        }
    }
    header->setMinimumSectionSize(MIN_SECTION);
    header->setMaximumSectionSize(MAX_SECTION);

    // The view's own sorting would toggle between two directions only; the clicks are counted
    // here so that the third one brings back the project's order.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, &TTRTable::_on_header_clicked);
    auto* project_order = new QAction(QStringLiteral("Порядок проекта"), header);
    project_order->setObjectName(QStringLiteral("action_project_order"));
    project_order->setToolTip(QStringLiteral("Строки в порядке участков проекта"));
    connect(project_order, &QAction::triggered, this, [this] { sort_by(-1); });
    header->addAction(project_order);
    // With this policy a right click on the header lists the actions added to it, which is how
    // project_order gets its menu.
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Reads the state back from the proxy instead of keeping a counter, so it also agrees with orders
// set through sort_by. Starting from the project's order, clicks on column 3 give 3 ascending, 3
// descending and then -1; a click on column 5 at any point starts at 5 ascending.
void TTRTable::_on_header_clicked(int column) {
    if (column != sort_column()) {
        sort_by(column, Qt::AscendingOrder);
    } else if (sort_order() == Qt::AscendingOrder) {
        sort_by(column, Qt::DescendingOrder);
    } else {
        sort_by(-1);
    }
}

void TTRTable::sort_by(int column, Qt::SortOrder order) {
    // -1 is a valid request. Any other column outside the table is ignored and the current order
    // stays.
    if (column < -1 || column >= COLUMN_COUNT) {
        return;
    }
    {
        // The rows move under the selection; the segment shown stays the same.
        const QSignalBlocker quiet(table);
        // For column -1 QSortFilterProxyModel returns to the order of its source, which is the
        // project's order.
        sort_model->sort(column, order);
    }
    QHeaderView* header = table->horizontalHeader();
    {
        // The header only shows the state; it must not ask for another sort.
        const QSignalBlocker header_quiet(header);
        header->setSortIndicatorShown(column >= 0);
        header->setSortIndicator(column, order);
    }
    header->viewport()->update();
    // The selection follows its rows through the sort, so its row number may be a new one; the
    // view scrolls to where it landed. With nothing selected the scroll position is left alone.
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        table->scrollTo(selected.first());
    }
}

int TTRTable::sort_column() const {
    return sort_model->sortColumn();
}

Qt::SortOrder TTRTable::sort_order() const {
    return sort_model->sortOrder();
}

// The one step from rows as shown to rows of the model. In a table of 3 rows in reversed order,
// row 0 gives 2; rows -1 and 3 give -1. Column 0 can stand for the whole row because sorting moves
// entire rows.
int TTRTable::_source_row(int row) const {
    if (row < 0 || row >= sort_model->rowCount()) {
        return -1;
    }
    return sort_model->mapToSource(sort_model->index(row, 0)).row();
}

int TTRTable::segment_at(int row) const {
    return model->segment_of_row(_source_row(row));
}

QString TTRTable::column_key(int column) {
    return QStringLiteral("ttr_column_") + QString::number(column);
}

void TTRTable::save_column_widths() {
    const QHeaderView* header = table->horizontalHeader();
    // Stores all the columns, not just the one that was dragged. The first drag therefore also
    // writes the defaults of the untouched columns, and later runs read those as stored widths.
    for (int i = 0; i < table->columnCount(); ++i) {
        settings.setValue(column_key(i), header->sectionSize(i));
    }
}

void TTRTable::load_column_widths() {
    QHeaderView* header = table->horizontalHeader();
    // The rollback restores the flag when the function is left, so that drags by the user are
    // stored again afterwards.
    const QScopedValueRollback<bool> applying(_applying_widths, true);
    for (int i = 0; i < table->columnCount(); ++i) {
        const QVariant stored = settings.value(column_key(i));
        if (!stored.isValid()) {
            continue;
        }
        // Anything but a whole number the header accepts is someone else's value: keep ours.
        bool ok = false;
        // Going through text accepts a number stored either as an integer or as a string: 120 and
        // " 120 " both give 120, while "120.5" or "wide" sets ok to false.
        const int width = stored.toString().trimmed().toInt(&ok);
        // A width out of range is refused, not pulled to the nearest limit: for 900 the column
        // keeps the width it has now, not 800.
        if (!ok || width < header->minimumSectionSize() || width > header->maximumSectionSize()) {
            continue;
        }
        header->resizeSection(i, width);
    }
}

void TTRTable::reset_column_widths() {
    QHeaderView* header = table->horizontalHeader();
    const QScopedValueRollback<bool> applying(_applying_widths, true);
    for (int i = 0; i < table->columnCount(); ++i) {
        settings.remove(column_key(i));
    }
    for (int i = 0; i < table->columnCount(); ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
    }
    for (const auto& [column, width] : _default_widths) {
        if (column < table->columnCount()) {
            header->resizeSection(column, width);
        }
    }
    // The flag stops on_section_resized only, so this direct call still stores. It writes once,
    // after all the columns have their defaults, and leaves the settings holding the default
    // widths rather than no entries.
    save_column_widths();
}

void TTRTable::on_section_resized(int /*logical_index*/, int /*old_size*/, int /*new_size*/) {
    if (!_applying_widths) {
        save_column_widths();
    }
}

std::vector<int> TTRTable::_distribute_items(double total, double sections) {
    return TTRModel::_distribute_items(total, sections);
}

QString TTRTable::cell_text(int row, int column) const {
    return model->text(_source_row(row), column);
}

QBrush TTRTable::cell_background(int row, int column) const {
    // The row is translated before the model is asked, so the colour belongs to the segment shown
    // in that row and not to the one at the same place in the project.
    const int source = _source_row(row);
    if (source < 0) {
        return {};
    }
    return qvariant_cast<QBrush>(model->data(model->index(source, column), Qt::BackgroundRole));
}

void TTRTable::on_row_selected() {
    const QItemSelection selection = table->selectionModel()->selection();
    // A selection that becomes empty is not announced, so listeners keep the segment they had.
    if (selection.isEmpty()) {
        return;
    }
    // The top row of the first range is enough: the grid selects whole rows, one at a time, and
    // the selections of several segments are made with the signals blocked.
    const int segment = segment_at(selection.first().top());
    if (segment >= 0) {
        emit segment_selected(segment);
    }
}

bool TTRTable::select_segment(int index) {
    const int first = model->first_row(index);
    if (first < 0) {
        return false;
    }
    // A segment's rows stay together in any order, its first row first.
    const int row = sort_model->mapFromSource(model->index(first, 0)).row();
    const QSignalBlocker blocker(table);
    table->selectRow(row);
    return true;
}

bool TTRTable::select_segments(const std::vector<int>& indices, int current) {
    // Selected in the project's rows, then mapped to the rows as the view orders them.
    QItemSelection rows;
    const int last_column = model->columnCount() - 1;
    for (const int index : indices) {
        const int first = model->first_row(index);
        if (first < 0) {
            continue;
        }
        // The range spans column 0 to the last, so that after mapping the whole row is
        // highlighted, as it is after a click.
        rows.select(model->index(first, 0), model->index(first, last_column));
    }
    if (rows.isEmpty()) {
        return false;
    }
    const QSignalBlocker blocker(table);
    QItemSelectionModel* selection = table->selectionModel();
    // The current segment may have no rows while others do. The selection is then still made, but
    // the current cell and the scroll position stay as they are.
    const int current_row = model->first_row(current);
    const QModelIndex shown_current =
        current_row >= 0 ? sort_model->mapFromSource(model->index(current_row, 0)) : QModelIndex();
    if (shown_current.isValid()) {
        // NoUpdate moves the current cell without touching the selection, which the next call
        // replaces in one go.
        selection->setCurrentIndex(shown_current, QItemSelectionModel::NoUpdate);
    }
    // Goes to the selection model directly, because the grid's SingleSelection mode limits what
    // the user can select through the view, not what is set here.
    selection->select(sort_model->mapSelectionFromSource(rows),
                      QItemSelectionModel::ClearAndSelect);
    if (shown_current.isValid()) {
        table->scrollTo(shown_current);
    }
    return true;
}

void TTRTable::update_data(const std::vector<models::Segment>& segments,
                           const std::vector<models::CalcResult>& results) noexcept {
    try {
        model->reset(segments, results);
    } catch (...) {
        // Out of memory part-way: the model is empty already, and an empty table is better than
        // one that lies.
        return;
    }
    if (model->rowCount() > 0) {
        // Row 0 as shown: under a sorted column this is the first segment of that order. The
        // grid's signals are not blocked here, so segment_selected follows.
        table->selectRow(0);
    }
}

template <class Change> bool TTRTable::_quietly(Change change) noexcept {
    // Rows moving under the selection, or the view moving it off removed rows, is no choice of
    // the user's: the grid stays quiet while the rows change.
    const QSignalBlocker quiet(table);
    // False has two meanings for the caller: the model refused the change and kept its rows, or
    // the change threw and the table is now empty. No exception leaves this function.
    try {
        return change();
    } catch (...) {
        model->clear();
        return false;
    }
}

bool TTRTable::insert_segment(int index, const models::Segment& segment,
                              const models::CalcResult& result) noexcept {
    return _quietly([&] { return model->insert_segment(index, segment, result); });
}

bool TTRTable::replace_segment(int index, const models::Segment& segment,
                               const models::CalcResult& result) noexcept {
    return _quietly([&] { return model->replace_segment(index, segment, result); });
}

bool TTRTable::remove_segment(int index) noexcept {
    return _quietly([&] { return model->remove_segment(index); });
}

void TTRTable::clear() noexcept {
    model->clear();
}

} // namespace fervandix::ui
