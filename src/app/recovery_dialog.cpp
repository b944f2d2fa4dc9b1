/*
 * Lets the user choose one of the interrupted projects to restore, or delete some of them. The
 * list widget, _rows and _names run in parallel, one position per visible row, and must be
 * shortened together. _rows maps a visible row to the caller's original index, which is what both
 * the remove callback and the final choice use. Restoring accepts the dialog; closing it, or
 * deleting the last entry, rejects it.
 */
#include "app/recovery_dialog.h"

#include "config/constants.h"
#include "exporters/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace fervandix::app {

namespace {

// Picks the Russian plural form: 1 and 21 take "участок", 2 and 34 take "участка", 5 and 20 take
// "участков". The last two digits are tested first because 11 to 14 are exceptions: 12 and 112
// take "участков" although they end in 2.
QString segments_text(int n) {
    const int last_two = n % 100;
    const int last = n % 10;
    const char* word = "участков";
    if (last_two < 11 || last_two > 14) {
        if (last == 1) {
            word = "участок";
        } else if (last >= 2 && last <= 4) {
            word = "участка";
        }
    }
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

} // namespace

QString RecoveryDialog::row_text(const Item& item) {
    // The strings go into one arg() call, which fills the places in a single pass; with chained
    // calls a project name containing "%2" would itself be filled in. The time is stored in UTC
    // and shown in local time.
    return QStringLiteral("%1 — %2 — %3")
        .arg(item.name,
             QLocale(QLocale::Russian)
                 .toString(item.time.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")),
             segments_text(item.segments));
}

RecoveryDialog::RecoveryDialog(std::vector<Item> items, std::function<void(int)> remove,
                               exporters::Prompts& prompts, QWidget* parent)
    : QDialog(parent), _remove_item(std::move(remove)), _prompts(prompts) {
    setWindowTitle(QStringLiteral("Восстановление проекта"));
    setModal(true);
    setMinimumWidth(600);
    resize(600, 320);

    auto* label =
        new QLabel(QStringLiteral("Работа программы была прервана, изменения не были сохранены. "
                                  "Можно восстановить проект в том виде, в каком он "
                                  "был после последнего изменения."),
                   this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 14px; color: #2C3E50;"));
    auto* hint = new QLabel(QStringLiteral("Если закрыть это окно, проекты будут предложены "
                                           "снова при следующем запуске."),
                            this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #606060;"));

    list = new QListWidget(this);
    for (std::size_t i = 0; i < items.size(); ++i) {
        list->addItem(row_text(items[i]));
        _rows.push_back(static_cast<int>(i));
        _names.push_back(items[i].name);
    }
    // With no items this leaves the current row at -1. It also runs before currentRowChanged is
    // connected, so the buttons get their first state from the explicit call at the end of the
    // constructor.
    list->setCurrentRow(0);
    list->setStyleSheet(QStringLiteral("QListWidget { font-size: 14px; } "
                                       "QListWidget::item { padding: 6px; }"));
    list->setMinimumHeight(120);

    btn_restore = new QPushButton(QStringLiteral("Восстановить"), this);
    btn_remove = new QPushButton(QStringLiteral("Удалить"), this);
    btn_restore->setDefault(true);
    btn_restore->setMinimumHeight(36);
    btn_remove->setMinimumHeight(36);
    connect(btn_restore, &QPushButton::clicked, this, &RecoveryDialog::_restore);
    connect(btn_remove, &QPushButton::clicked, this, &RecoveryDialog::_remove);
    connect(list, &QListWidget::itemDoubleClicked, this, &RecoveryDialog::_restore);
    connect(list, &QListWidget::currentRowChanged, this, &RecoveryDialog::_update_buttons);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_remove);
    buttons->addWidget(btn_restore);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    setStyleSheet(QString::fromUtf8(config::DIALOG_STYLESHEET.data(),
                                    qsizetype(config::DIALOG_STYLESHEET.size())));
    _update_buttons();
}

void RecoveryDialog::_update_buttons() {
    const bool selected = list->currentRow() >= 0;
    btn_restore->setEnabled(selected);
    btn_remove->setEnabled(selected);
}

// Reached from the button and from a double click. The choice is stored before accept(), as the
// caller reads it once the dialog has closed.
void RecoveryDialog::_restore() {
    const int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(_rows.size())) {
        return;
    }
    _chosen = _rows[static_cast<std::size_t>(row)];
    accept();
}

// Asks first, then deletes through the callback, then drops the row from all three lists. A
// refusal leaves everything as it was.
void RecoveryDialog::_remove() {
    const int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(_rows.size())) {
        return;
    }
    const QString name = _names[static_cast<std::size_t>(row)];
    if (!exporters::ask_yes_no(_prompts, this, QStringLiteral("Удаление автосохранения"),
                               QStringLiteral("Удалить автосохранение «%1»? Несохранённые "
                                              "изменения будут потеряны.")
                                   .arg(name))) {
        return;
    }
    if (_remove_item) {
        // Passes the original index, not the row. With _rows at 0, 1, 2, deleting row 1 leaves 0,
        // 2, so deleting row 1 again reports index 2.
        _remove_item(_rows[static_cast<std::size_t>(row)]);
    }
    _rows.erase(_rows.begin() + row);
    _names.erase(_names.begin() + row);
    // takeItem() hands ownership of the item to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    if (_rows.empty()) {
        // Nothing is left to choose, so the dialog ends as if it had been closed.
        reject();
        return;
    }
    // Selects the entry that moved up into the gap, or the new last one: after deleting row 2 of
    // three, min(2, 1) gives row 1.
    list->setCurrentRow(std::min(row, list->count() - 1));
}

} // namespace fervandix::app
