#include "ui/segment_list.h"

#include "utils/number_format.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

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
class KeyedList final : public QListWidget {
  public:
    KeyedList(SegmentList* owner, QWidget* parent) : QListWidget(parent), _owner(owner) {}

  protected:
    // A name too long for the list is elided; hovering over it shows the whole name.
    bool viewportEvent(QEvent* event) override {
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
        QListWidget::keyPressEvent(event);
        const int after = currentRow();
        if (after != before && after >= 0) {
            emit _owner->segment_selected(after);
        }
    }

  private:
    SegmentList* _owner;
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

    list_widget = new KeyedList(this, this);
    list_widget->setMaximumWidth(380);
    // Every row is one line of the same font. Without this the view lays out the text of every
    // name again after each inserted or removed row, which at thousands of rows is most of the
    // cost of a change. A name longer than the list is elided.
    list_widget->setUniformItemSizes(true);
    list_widget->setItemDelegate(new NameDelegate(list_widget));
    connect(list_widget, &QListWidget::itemClicked, this, &SegmentList::on_item_clicked);
    layout->addWidget(list_widget, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 8, 0, 0);
    btn_new = new QPushButton(QStringLiteral("Новый"), this);
    btn_edit = new QPushButton(QStringLiteral("Редактировать"), this);
    btn_delete = new QPushButton(QStringLiteral("Удалить"), this);
    buttons->addStretch(1);
    buttons->addWidget(btn_new);
    buttons->addWidget(btn_edit);
    buttons->addWidget(btn_delete);
    buttons->addStretch(1);
    connect(btn_new, &QPushButton::clicked, this, &SegmentList::on_new_clicked);
    connect(btn_edit, &QPushButton::clicked, this, &SegmentList::on_edit_clicked);
    connect(btn_delete, &QPushButton::clicked, this, &SegmentList::on_delete_clicked);
    layout->addLayout(buttons);
}

void SegmentList::update_list(const QStringList& names) {
    list_widget->clear();
    list_widget->addItems(names);
    if (!names.isEmpty()) {
        list_widget->setCurrentRow(0);
    }
}

bool SegmentList::insert_name(int index, const QString& name) {
    if (index < 0 || index > list_widget->count()) {
        return false;
    }
    list_widget->insertItem(index, name);
    return true;
}

bool SegmentList::set_name(int index, const QString& name) {
    QListWidgetItem* item = list_widget->item(index);
    if (item == nullptr) {
        return false;
    }
    item->setText(name);
    return true;
}

bool SegmentList::remove_name(int index) {
    if (index < 0 || index >= list_widget->count()) {
        return false;
    }
    delete list_widget->takeItem(index);
    return true;
}

int SegmentList::current_index() const {
    return list_widget->currentRow();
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
