#pragma once

#include <QSortFilterProxyModel>

#include <vector>

namespace fervandix::ui {

class TTRModel;

// The calculation table as sorted by one column: a view of a TTRModel that never changes it or
// the project behind it. Column -1 (the start) is the project's order.
//
// A segment's heating sections stay together, in their own order: segments are ranked by the
// value of their first row in the sort column, and every row takes the rank of its segment. For
// the columns that differ between sections (the fittings) that is the largest share, which the
// first section carries. Numbers sort as numbers, texts ("Участок", "Тип кабеля", the section
// "2.10") in the natural order of names, and numbers come before texts such as "—". Segments
// of equal value keep the project's order in either direction.
//
// The ranks are worked out once per column and change of the table, not in every comparison,
// so that a click on a header stays quick at thousands of segments.
class TTRSortModel : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit TTRSortModel(TTRModel* source, QObject* parent = nullptr);

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    void _rank(int column) const;

    TTRModel* _source;
    // The rank of each segment for the column _ranked_column; stale once the table changes.
    mutable std::vector<int> _ranks;
    mutable int _ranked_column = -1;
    mutable bool _stale = true;
};

} // namespace fervandix::ui
