#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace fervandix::exporters {
class Prompts;
}

namespace fervandix::app {

// The projects left unsaved by a program that ended without a clean exit, newest first.
// "Восстановить" accepts with the selected row; "Удалить" asks first (the autosave holds the only
// copy of that work) and then removes the selected row through `remove` (the dialog closes when
// none is left); Escape or closing keeps them all.
class RecoveryDialog : public QDialog {
    Q_OBJECT
  public:
    struct Item {
        QString name;
        QDateTime time;
        int segments = 0;
    };
    // `remove` deletes the autosave of a row (its index in `items`); `prompts` asks before it.
    RecoveryDialog(std::vector<Item> items, std::function<void(int)> remove,
                   exporters::Prompts& prompts, QWidget* parent = nullptr);

    // The index in the given items of the row to restore, after acceptance; -1 otherwise.
    int chosen() const { return _chosen; }
    // The text of a row: "Цех 5 — 15.12.2026 22:50 — 3 участка".
    static QString row_text(const Item& item);

    QListWidget* list = nullptr;
    QPushButton* btn_restore = nullptr;
    QPushButton* btn_remove = nullptr;

  private:
    void _restore();
    void _remove();
    void _update_buttons();

    std::vector<int> _rows; // row -> index in the given items
    std::function<void(int)> _remove_item;
    exporters::Prompts& _prompts;
    std::vector<QString> _names; // row -> project name, for the question
    int _chosen = -1;
};

} // namespace fervandix::app
