#pragma once

#include <QString>
#include <QStringList>

#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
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
//
// The filter above the list shows only the rows whose name contains its text (case ignored) and,
// with "Только без решения", only the rows the window marks as unsolved. It hides rows and never
// removes them, so a row index stays a segment index, and the rows the list gains or changes
// while it is on follow it; "12 из 400" beside the field counts what is shown. Escape in the field
// clears it. The list knows nothing of results: the window answers set_unsolved_test.
//
// The keyboard reaches what the mouse does: moving to a row with the arrow keys announces it as
// a click does (segment_selected), and Delete asks as "Удалить" does (delete_segment).
//
// Several rows may be selected (Shift and Ctrl with a click or the arrows, Ctrl+A); the current
// row is the one last reached, whose result the window shows.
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
    // The selected rows in ascending order; the current row alone when none is selected, and
    // nothing when there is no current row either.
    std::vector<int> selected_indices() const;
    // Selects exactly `rows` (those out of range are left out) and makes `current` the current
    // row. No segment is announced (segment_selected); selection_changed is.
    void select_indices(std::vector<int> rows, int current);

    // Whether row `index` has no solution; asked only while "Только без решения" is ticked.
    void set_unsolved_test(std::function<bool(int)> is_unsolved);
    // Applies the filter again to every row (the solutions changed).
    void refilter();
    // True while the text or the checkbox narrows the list.
    bool is_filtered() const;
    // Puts the cursor into the filter field, its text selected.
    void focus_filter();

    // Public so that the window can read and set the current row itself.
    QListWidget* list_widget = nullptr;
    QPushButton* btn_new = nullptr;
    QPushButton* btn_edit = nullptr;
    QPushButton* btn_edit_many = nullptr;
    QPushButton* btn_delete = nullptr;
    QLineEdit* filter_edit = nullptr;
    QCheckBox* unsolved_check = nullptr;
    QLabel* filter_count = nullptr;

  signals:
    void segment_selected(int index);
    void new_segment();
    void edit_segment(int index);
    void delete_segment(int index);
    // "Изменить выбранные…": the selected rows are to be changed together.
    void edit_many();
    // The set of selected rows changed, by the user or the program.
    void selection_changed();

  public slots:
    void on_item_clicked(QListWidgetItem* item);
    void on_new_clicked();
    void on_edit_clicked();
    void on_delete_clicked();

  private:
    void setup_ui();
    QLayout* _make_filter();
    // Shows or hides row `row` by the filter; true when it is shown.
    bool _filter_row(int row);
    void _update_count();

    std::function<bool(int)> _is_unsolved;
    int _shown = 0;
};

} // namespace fervandix::ui
