#include "ui/ttr_sort_model.h"

#include "ui/ttr_model.h"
#include "utils/natural_compare.h"

#include <algorithm>
#include <string>

namespace fervandix::ui {

namespace {

// The column of the section numbers "segment.section": a number to the eye, "1.10" after "1.9".
constexpr int SECTION_COLUMN = 2;

struct Key {
    bool number = false;
    double value = 0.0;
    std::string text;
};

Key key_of(const QString& text, int column) {
    Key key;
    if (column != SECTION_COLUMN) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok) {
            key.number = true;
            key.value = value;
            return key;
        }
    }
    key.text = text.toStdString();
    return key;
}

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare(const Key& a, const Key& b) {
    if (a.number != b.number) {
        return a.number ? -1 : 1;
    }
    if (a.number) {
        return a.value < b.value ? -1 : (b.value < a.value ? 1 : 0);
    }
    return text::natural_compare(a.text, b.text);
}

} // namespace

TTRSortModel::TTRSortModel(TTRModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), _source(source) {
    // Connected before the proxy's own connections, so that the ranks are marked stale before
    // the proxy places changed rows with them.
    const auto stale = [this] { _stale = true; };
    connect(source, &QAbstractItemModel::rowsInserted, this, stale);
    connect(source, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(source, &QAbstractItemModel::dataChanged, this, stale);
    connect(source, &QAbstractItemModel::modelReset, this, stale);
    connect(source, &QAbstractItemModel::layoutChanged, this, stale);
    setSourceModel(source);
}

void TTRSortModel::_rank(int column) const {
    const int count = _source->segment_count();
    std::vector<Key> keys(static_cast<std::size_t>(count));
    std::vector<int> order;
    order.reserve(keys.size());
    for (int s = 0; s < count; ++s) {
        const int row = _source->first_row(s);
        if (row >= 0) {
            keys[static_cast<std::size_t>(s)] = key_of(_source->text(row, column), column);
            order.push_back(s);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return compare(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
    });
    // Equal values share a rank, so that the proxy's stable sort keeps them in the project's
    // order whichever way the column is sorted.
    _ranks.assign(keys.size(), 0);
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(keys[static_cast<std::size_t>(order[i - 1])],
                             keys[static_cast<std::size_t>(order[i])]) != 0) {
            ++rank;
        }
        _ranks[static_cast<std::size_t>(order[i])] = rank;
    }
    _ranked_column = column;
    _stale = false;
}

bool TTRSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (_stale || left.column() != _ranked_column ||
        _ranks.size() != static_cast<std::size_t>(_source->segment_count())) {
        _rank(left.column());
    }
    const int a = _source->segment_of_row(left.row());
    const int b = _source->segment_of_row(right.row());
    if (a < 0 || b < 0) {
        return false;
    }
    return _ranks[static_cast<std::size_t>(a)] < _ranks[static_cast<std::size_t>(b)];
}

} // namespace fervandix::ui
