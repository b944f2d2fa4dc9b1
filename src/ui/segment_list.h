#pragma once

#include <QString>
#include <QStringList>

#include <QWidget>
#include <cstddef>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace fervandix::ui {

// The refusal of one segment more than a project may hold.
QString segment_limit_text(std::size_t limit);

// The list of segment names with the buttons "Новый", "Редактировать" and "Удалить". It holds no
// records: the workspace window passes the names and answers to row indices, so the same widget
// serves the pipe and the roof workspace.
//
// The names live in the list view's own model. update_list starts over (for opening a project);
// insert_name, set_name and remove_name change one row each, as one insertion, change or removal
// in that model, so that the rest of the list, its current row and what accessibility clients
// have read of it stay as they are. None of them announces anything.
class SegmentList : public QWidget {
    Q_OBJECT
  public:
    explicit SegmentList(QWidget* parent = nullptr);

    // Replaces the items by `names` in order and makes row 0 current when there is one. Announces
    // nothing: only a click by the user selects a segment.
    void update_list(const QStringList& names);

    // `name` becomes row `index` (0 to the row count; later rows move down). The current row
    // stays on its segment. False, and nothing changed, for an index out of range.
    bool insert_name(int index, const QString& name);
    // Row `index` shows `name`. False for an index out of range.
    bool set_name(int index, const QString& name);
    // Row `index` goes; when it was the current row, the caller sets the row it wants current.
    // False for an index out of range.
    bool remove_name(int index);

    // The current row, -1 when none.
    int current_index() const;

    // Public so that the window can read and set the current row itself.
    QListWidget* list_widget = nullptr;
    QPushButton* btn_new = nullptr;
    QPushButton* btn_edit = nullptr;
    QPushButton* btn_delete = nullptr;

  signals:
    void segment_selected(int index);
    void new_segment();
    void edit_segment(int index);
    void delete_segment(int index);

  public slots:
    void on_item_clicked(QListWidgetItem* item);
    void on_new_clicked();
    void on_edit_clicked();
    void on_delete_clicked();

  private:
    void setup_ui();
};

} // namespace fervandix::ui
