#include "ui/segment_list.h"

#include "utils/number_format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace fervandix::ui {

QString segment_limit_text(std::size_t limit) {
    return QStringLiteral("В проекте может быть не больше %1 участков.")
        .arg(QString::fromStdString(numfmt::group_thousands(std::to_string(limit))));
}

namespace {

// The list of names as the keyboard reaches it: a row reached by an arrow key (or Home, End,
// page keys) is announced as a click announces it, and Delete asks to delete the current row.
// Rows set by the program are not announced.
//
// Several rows may be selected by the user. The program's setCurrentRow then leaves the
// selection as it is, which is never what the program means: a current row set by the program
// becomes the only selected row, as it is in a list of single selection.
class KeyedList final : public QListWidget {
  public:
    KeyedList(SegmentList* owner, QWidget* parent) : QListWidget(parent), _owner(owner) {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) {
                    if (!_by_user && current.isValid()) {
                        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
                    }
                });
    }

  protected:
    // A name too long for the list is elided; hovering over it shows the whole name.
    bool viewportEvent(QEvent* event) override {
        const QScopedValueRollback<bool> user(_by_user, true);
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            if (index.isValid()) {
                QToolTip::showText(help->globalPos(), index.data().toString(), viewport(),
                                   visualRect(index));
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QListWidget::viewportEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            _owner->on_delete_clicked();
            event->accept();
            return;
        }
        const int before = currentRow();
        {
            const QScopedValueRollback<bool> user(_by_user, true);
            QListWidget::keyPressEvent(event);
        }
        const int after = currentRow();
        if (after != before && after >= 0) {
            emit _owner->segment_selected(after);
        }
    }

  private:
    SegmentList* _owner;
    // Set while the list handles the user's mouse or keys, whose selection is the user's.
    bool _by_user = false;
};

// The filter field: Escape clears it (and the list shows every row again).
class FilterEdit final : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// Rows as wide as the list whatever their names: a long name is elided at the list's edge rather
// than widen every row (with one row size for all, the last name would set the width).
class NameDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(0);
        return size;
    }
};

} // namespace

SegmentList::SegmentList(QWidget* parent) : QWidget(parent) {
    setup_ui();
}

void SegmentList::setup_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_make_filter());

    list_widget = new KeyedList(this, this);
    list_widget->setMaximumWidth(380);
    // Every row is one line of the same font. Without this the view lays out the text of every
    // name again after each inserted or removed row, which at thousands of rows is most of the
    // cost of a change. A name longer than the list is elided.
    list_widget->setUniformItemSizes(true);
    list_widget->setItemDelegate(new NameDelegate(list_widget));
    connect(list_widget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SegmentList::selection_changed);
    connect(list_widget, &QListWidget::itemClicked, this, &SegmentList::on_item_clicked);
    layout->addWidget(list_widget, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 8, 0, 0);
    btn_new = new QPushButton(QStringLiteral("Новый"), this);
    btn_edit = new QPushButton(QStringLiteral("Редактировать"), this);
    btn_edit_many = new QPushButton(QStringLiteral("Изменить выбранные…"), this);
    btn_edit_many->setObjectName(QStringLiteral("btn_edit_many"));
    btn_edit_many->setToolTip(
        QStringLiteral("Одни и те же новые значения полей для всех выбранных участков"));
    btn_delete = new QPushButton(QStringLiteral("Удалить"), this);
    buttons->addStretch(1);
    buttons->addWidget(btn_new);
    buttons->addWidget(btn_edit);
    buttons->addWidget(btn_edit_many);
    buttons->addWidget(btn_delete);
    buttons->addStretch(1);
    connect(btn_new, &QPushButton::clicked, this, &SegmentList::on_new_clicked);
    connect(btn_edit, &QPushButton::clicked, this, &SegmentList::on_edit_clicked);
    connect(btn_edit_many, &QPushButton::clicked, this, &SegmentList::edit_many);
    connect(btn_delete, &QPushButton::clicked, this, &SegmentList::on_delete_clicked);
    layout->addLayout(buttons);
}

QLayout* SegmentList::_make_filter() {
    // One row: on a laptop's low screen every line the filter takes is a name less in the list.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 6);
    row->setSpacing(8);
    filter_edit = new FilterEdit(this);
    filter_edit->setObjectName(QStringLiteral("segment_filter"));
    filter_edit->setPlaceholderText(QStringLiteral("Поиск по названию"));
    filter_edit->setClearButtonEnabled(true);
    filter_edit->setToolTip(
        QStringLiteral("Показать участки, в названии которых есть этот текст (Ctrl+F, Esc — "
                       "очистить)"));
    row->addWidget(filter_edit, 1);
    filter_count = new QLabel(this);
    filter_count->setObjectName(QStringLiteral("segment_filter_count"));
    filter_count->hide();
    row->addWidget(filter_count);
    unsolved_check = new QCheckBox(QStringLiteral("Только без решения"), this);
    unsolved_check->setObjectName(QStringLiteral("segment_unsolved"));
    unsolved_check->setToolTip(
        QStringLiteral("Показать участки, для которых расчёт не нашёл решения"));
    row->addWidget(unsolved_check);
    connect(filter_edit, &QLineEdit::textChanged, this, &SegmentList::refilter);
    connect(unsolved_check, &QCheckBox::toggled, this, &SegmentList::refilter);
    return row;
}

void SegmentList::set_unsolved_test(std::function<bool(int)> is_unsolved) {
    _is_unsolved = std::move(is_unsolved);
    if (unsolved_check->isChecked()) {
        refilter();
    }
}

bool SegmentList::is_filtered() const {
    return !filter_edit->text().isEmpty() || unsolved_check->isChecked();
}

void SegmentList::focus_filter() {
    filter_edit->setFocus(Qt::ShortcutFocusReason);
    filter_edit->selectAll();
}

bool SegmentList::_filter_row(int row) {
    QListWidgetItem* item = list_widget->item(row);
    const QString text = filter_edit->text();
    bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
    if (shown && unsolved_check->isChecked() && _is_unsolved) {
        shown = _is_unsolved(row);
    }
    // Only a change touches the view: hiding a row already hidden would still lay it out again.
    if (item->isHidden() == shown) {
        item->setHidden(!shown);
    }
    return shown;
}

void SegmentList::refilter() {
    int shown = 0;
    for (int row = 0; row < list_widget->count(); ++row) {
        shown += _filter_row(row) ? 1 : 0;
    }
    _shown = shown;
    _update_count();
}

void SegmentList::_update_count() {
    if (!is_filtered()) {
        filter_count->hide();
        return;
    }
    const auto grouped = [](int n) {
        return QString::fromStdString(numfmt::group_thousands(std::to_string(n)));
    };
    filter_count->setText(grouped(_shown) + QStringLiteral(" из ") + grouped(list_widget->count()));
    filter_count->show();
}

void SegmentList::update_list(const QStringList& names) {
    list_widget->clear();
    list_widget->addItems(names);
    refilter();
    if (!names.isEmpty()) {
        list_widget->setCurrentRow(0);
    }
}

bool SegmentList::insert_name(int index, const QString& name) {
    if (index < 0 || index > list_widget->count()) {
        return false;
    }
    list_widget->insertItem(index, name);
    _shown += _filter_row(index) ? 1 : 0;
    _update_count();
    return true;
}

bool SegmentList::set_name(int index, const QString& name) {
    QListWidgetItem* item = list_widget->item(index);
    if (item == nullptr) {
        return false;
    }
    item->setText(name);
    const bool was_shown = !item->isHidden();
    _shown += (_filter_row(index) ? 1 : 0) - (was_shown ? 1 : 0);
    _update_count();
    return true;
}

bool SegmentList::remove_name(int index) {
    if (index < 0 || index >= list_widget->count()) {
        return false;
    }
    // Read before the row goes: a taken item no longer knows whether the list hid it.
    _shown -= list_widget->isRowHidden(index) ? 0 : 1;
    delete list_widget->takeItem(index);
    _update_count();
    return true;
}

int SegmentList::current_index() const {
    return list_widget->currentRow();
}

std::vector<int> SegmentList::selected_indices() const {
    std::vector<int> rows;
    // From the selection's ranges rather than its indices: Ctrl+A over thousands of rows is one
    // range.
    for (const QItemSelectionRange& range : list_widget->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        if (const int current = list_widget->currentRow(); current >= 0) {
            rows.push_back(current);
        }
        return rows;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SegmentList::select_indices(std::vector<int> rows, int current) {
    std::sort(rows.begin(), rows.end());
    QItemSelectionModel* selection = list_widget->selectionModel();
    const int count = list_widget->count();
    const QSignalBlocker quiet(list_widget);
    if (current >= 0 && current < count) {
        selection->setCurrentIndex(list_widget->model()->index(current, 0),
                                   QItemSelectionModel::NoUpdate);
    }
    QItemSelection chosen;
    for (std::size_t i = 0; i < rows.size();) {
        // One range for each run of neighbouring rows.
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) {
            ++j;
        }
        const int top = std::max(rows[i], 0);
        const int bottom = std::min(rows[j], count - 1);
        if (top <= bottom) {
            chosen.select(list_widget->model()->index(top, 0),
                          list_widget->model()->index(bottom, 0));
        }
        i = j + 1;
    }
    selection->select(chosen, QItemSelectionModel::ClearAndSelect);
}

void SegmentList::on_item_clicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const int row = list_widget->row(item);
    if (row >= 0) {
        emit segment_selected(row);
    }
}

void SegmentList::on_new_clicked() {
    list_widget->clearSelection();
    list_widget->setCurrentRow(-1);
    emit new_segment();
}

void SegmentList::on_edit_clicked() {
    const int row = list_widget->currentRow();
    if (row >= 0) {
        emit edit_segment(row);
    }
}

void SegmentList::on_delete_clicked() {
    const int row = list_widget->currentRow();
    if (row >= 0) {
        emit delete_segment(row);
    }
}

} // namespace fervandix::ui
