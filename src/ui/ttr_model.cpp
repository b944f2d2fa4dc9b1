/*
 * Turns segments and their calculation results into a flat table with one row per heating section.
 * _prepare computes a segment's texts and counts once; text() reads them back and adds the numbers
 * that depend on position. Four vectors must agree after each change: the pairs, their prepared
 * rows, the segment of each row, and each segment's first row with the total at the end. An edit
 * of one segment prepares its data first, then announces the change, alters the vectors, shifts
 * the entries behind it and ends the announcement, so views that query the model then find it
 * consistent.
 */
#include "ui/ttr_model.h"

#include "config/constants.h"
#include "models/input_fields.h"
#include "utils/number_format.h"

#include <QBrush>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace fervandix::ui {

// The position here is the column number. The switch in text() and the slots filled in _prepare
// use the same numbers, so moving a header means changing them too.
const std::array<QString, TTRModel::COLUMN_COUNT> TTRModel::HEADERS{
    QStringLiteral("№ п/п"),
    QStringLiteral("Участок"),
    QStringLiteral("Секция"),
    QStringLiteral("Диаметр,\nмм"),
    QStringLiteral("Длина\nучастка, м"),
    QStringLiteral("Задвижки,\nшт."),
    QStringLiteral("Опоры,\nшт."),
    QStringLiteral("Фланцы,\nшт."),
    QStringLiteral("Спускники/\nвоздушники, шт."),
    QStringLiteral("Тепло-\nизоляция"),
    QStringLiteral("λ25,\nВт/м·К"),
    QStringLiteral("Толщина,\nмм"),
    QStringLiteral("T, °C"),
    QStringLiteral("T окр. ср.\nмин., °C"),
    QStringLiteral("T макс.\nвозд., °C"),
    QStringLiteral("Теплопотери\nучастка, Вт"),
    QStringLiteral("Тип кабеля"),
    QStringLiteral("Мощность\nкабеля, Вт/м"),
    QStringLiteral("Расход\nкабеля, м/м"),
    QStringLiteral("Мощность\nобогрева, Вт"),
    QStringLiteral("Макс. длина\nсекции, м"),
    QStringLiteral("Старт.\nток, А/м"),
    QStringLiteral("Длина\nсекции, м"),
};

namespace {

constexpr int MAX_ROWS = std::numeric_limits<int>::max();

QString fixed(double value, int decimals) {
    return QString::fromStdString(numfmt::fixed(value, decimals));
}

// An entered figure up to its field's decimals, as the calculation table document shows it.
QString entered(double value, std::string_view key) {
    return QString::fromStdString(numfmt::trimmed(value, models::pipe_field(key).decimals));
}

// A whole number of a count field; counts far outside int become the nearest int.
long long truncated(double value) {
    if (!std::isfinite(value)) {
        // NaN and infinities become 0; converting them to an integer would be undefined.
        return 0;
    }
    // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The clamp below then keeps
    // the value within int, which later casts rely on.
    const double t = std::trunc(value);
    constexpr double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<long long>(std::clamp(t, -limit, limit));
}

// A result without a cable mark counts as one whose cable could not be chosen.
bool has_cable(const models::CalcResult& result) {
    return !result.cable_mark.empty() && result.cable_mark != models::ERR;
}

// At least one, so a segment with a cable has a row and divisions by this count are defined.
int section_count(const models::CalcResult& result) {
    return result.sections > 0 ? result.sections : 1;
}

// Room for `extra` more elements, growing geometrically so that a run of single inserts stays
// amortised. Called before a change is announced: nothing may allocate between the begin and
// the end of a model change, or a failure would leave the views out of step.
template <class Vector> void make_room(Vector& v, std::size_t extra) {
    // With size and capacity 8, one more element reserves 16, while 20 more reserve the 28 needed.
    // Reserving just the needed size would reallocate on each single insert.
    const std::size_t needed = v.size() + extra;
    if (needed > v.capacity()) {
        v.reserve(std::max(needed, v.capacity() * 2));
    }
}

// The internal id of the index of a cell: its row and column scattered over all bits. Qt keeps
// the persistent indexes of a model (an accessibility client holds one for every cell it has
// read, thousands once a screen reader went through the table) in a hash whose key is little
// more than row * 16 + column plus this id. Without it, the keys of a table fall into one long
// run of the hash, and every row moved by an insertion or removal walks that run: seconds for an
// insertion at the top of a table that was read once. Scattered ids keep each move constant.
quintptr scattered_id(int row, int column) {
    // Five bits hold the 23 columns, so each cell starts from a distinct number. The unsigned cast
    // comes first to keep a sign from spreading into the upper bits.
    std::uint64_t x = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 5) |
                      static_cast<std::uint32_t>(column);
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<quintptr>(x ^ (x >> 31));
}

} // namespace

TTRModel::TTRModel(QObject* parent) : QAbstractTableModel(parent) {}

QModelIndex TTRModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    // The id depends on row and column alone. Qt includes it when it compares indexes, so two
    // indexes of one cell must carry the same id.
    return createIndex(row, column, scattered_id(row, column));
}

TTRModel::~TTRModel() = default;

int TTRModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _total_rows();
}

int TTRModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant TTRModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _total_rows() || index.column() >= COLUMN_COUNT) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        const auto segment = static_cast<std::size_t>(_row_to_segment[index.row()]);
        if (_rows[segment].failed) {
            return QBrush(FAILED_ROW_COLOR);
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant TTRModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < COLUMN_COUNT) {
        return HEADERS[static_cast<std::size_t>(section)];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TTRModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int TTRModel::first_row(int index) const {
    // A segment without rows still has an entry in _first_row, the place where its rows would go,
    // but that row belongs to another segment or lies past the end.
    if (index < 0 || index >= segment_count() || _rows[index].rows == 0) {
        return -1;
    }
    return _first_row[index];
}

int TTRModel::rows_of(int index) const {
    return index < 0 || index >= segment_count() ? 0 : _rows[index].rows;
}

int TTRModel::segment_of_row(int row) const {
    return row < 0 || row >= _total_rows() ? -1 : _row_to_segment[row];
}

QString TTRModel::text(int row, int column) const {
    if (row < 0 || row >= _total_rows() || column < 0 || column >= COLUMN_COUNT) {
        return {};
    }
    const int segment = _row_to_segment[row];
    const SegmentRows& rows = _rows[segment];
    // The section within the segment, counted from 0. With segments of 2 and 3 rows, row 3 belongs
    // to segment 1, whose first row is 2, so k is 1 and columns 0 and 2 read "4" and "2.2".
    const auto k = static_cast<std::size_t>(row - _first_row[segment]);
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 2:
        return QString::number(segment + 1) + QLatin1Char('.') + QString::number(k + 1);
    case 5:
        return QString::number(rows.valves[k]);
    case 6:
        return QString::number(rows.supports[k]);
    case 7:
        return QString::number(rows.flanges[k]);
    case 8:
        return QString::number(rows.drains[k]);
    default:
        return rows.shared[static_cast<std::size_t>(column)];
    }
}

std::vector<int> TTRModel::_distribute_items(double total, double sections) {
    const long long whole = truncated(total);
    const long long m = std::max(1LL, truncated(sections));
    // Floor division, so that a negative total also leaves 0 <= r < m.
    long long q = whole / m;
    // For -5 over 3, division gives -1 with remainder -2; q becomes -2 and r 1, so the shares are
    // -1, -2, -2.
    if (whole % m != 0 && whole < 0) {
        --q;
    }
    const long long r = whole - q * m;
    std::vector<int> shares(static_cast<std::size_t>(m), static_cast<int>(q));
    for (long long i = 0; i < r; ++i) {
        shares[static_cast<std::size_t>(i)] = static_cast<int>(q + 1);
    }
    return shares;
}

// Works from its arguments without touching the model. insert_segment and replace_segment call it
// before announcing a change, so an exception here leaves the model as it was.
TTRModel::SegmentRows TTRModel::_prepare(const models::Segment& seg,
                                         const models::CalcResult& result) {
    SegmentRows rows;
    // The default has zero rows: the segment is kept and counted but not shown.
    if (!has_cable(result)) {
        return rows;
    }
    const int n = section_count(result);
    // A record that never saw the calculation is no "segment as used": fall back to the input.
    const models::Segment& used = result.seg_used == models::Segment{} ? seg : result.seg_used;
    const models::Metrics& metrics = result.metrics;

    const double section_length_m = seg.length_mm / 1000.0 / n;
    const double section_loss = result.loss / n;
    const double power = result.power_per_meter;

    double cable_length = metrics.length_cable.value_or(0.0);
    // Without a length from the calculation, the section's loss is divided by the cable's power,
    // with 1 m as the least: 600 W over 2 sections at 20 W/m gives 300 / 20 = 15 m. A power or
    // loss that is not positive leaves 0.
    if (cable_length == 0.0 && power > 0.0 && section_loss > 0.0) {
        cable_length = std::max(1.0, section_loss / power);
    }

    const int strands_used = std::max(1, used.strands);
    const double ratio = power > 0.0 ? metrics.q_lin / (power * strands_used) : 0.0;
    // Rounded up to one decimal and at least 1: a q_lin of 45 against a power of 20 in one strand
    // gives 2.25, which becomes 2.3. A strand count other than 1 then replaces this figure.
    double consumption = ratio < 1.0 ? 1.0 : std::ceil(ratio * 10.0) / 10.0;
    if (used.strands != 1) {
        consumption = static_cast<double>(used.strands);
    }

    double start_current = 0.0;
    double max_length = 0.0;
    try {
        // The lookup comes before both assignments, so if it throws, both values stay 0.
        const config::Limits limits = config::get_limits(result.cable_mark, seg.t_min_on);
        start_current = limits.first > 0.0 ? 16.0 / limits.first : 0.0;
        max_length = limits.second;
    } catch (const std::exception&) {
        // A mark outside the circuit-length table has no limits: both columns show the dash.
    }

    rows.rows = n;
    rows.failed = !result.success;
    // Slots 0, 2 and 5 to 8 stay empty, because text() builds those columns for each row.
    auto& s = rows.shared;
    s[1] = QString::fromStdString(seg.name);
    s[3] = entered(seg.diameter_mm, "diameter_mm");
    s[4] = fixed(section_length_m, 2);
    s[9] = QString::fromStdString(seg.ins_material);
    s[10] = entered(seg.ins_lambda, "ins_lambda");
    s[11] = entered(seg.ins_thick_mm, "ins_thick_mm");
    s[12] = entered(used.t_req, "t_req");
    s[13] = entered(used.t_env_min, "t_env_min");
    s[14] = entered(used.t_exposure_max, "t_exposure_max");
    s[15] = fixed(section_loss, 2);
    s[16] = QString::fromStdString(config::format_cable_mark(result.cable_mark, seg.jacket));
    s[17] = fixed(power, 2);
    s[18] = QString::fromStdString(numfmt::shortest(consumption));
    s[19] = fixed(power * cable_length, 2);
    s[20] = max_length > 0.0 ? fixed(max_length, 2) : QStringLiteral("—");
    // Zero means that no limit is known and shows as a dash, not as 0.00.
    s[21] = start_current > 0.0 ? fixed(start_current, 2) : QStringLiteral("—");
    s[22] = fixed(cable_length, 2);

    // Each list gets exactly n shares, so text() can index it with the section number.
    rows.valves = _distribute_items(seg.valves, n);
    rows.supports = _distribute_items(seg.supports, n);
    rows.flanges = _distribute_items(seg.flanges, n);
    rows.drains = _distribute_items(seg.drains, n);
    return rows;
}

void TTRModel::reset(const std::vector<models::Segment>& segments,
                     const std::vector<models::CalcResult>& results) {
    beginResetModel();
    try {
        _pairs.clear();
        _rows.clear();
        _row_to_segment.clear();
        _first_row.assign(1, 0);
        const std::size_t count = std::min(segments.size(), results.size());
        _pairs.reserve(count);
        _rows.reserve(count);
        _first_row.reserve(count + 1);
        long long total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            _pairs.emplace_back(segments[i], results[i]);
            _rows.push_back(_prepare(segments[i], results[i]));
            total += _rows.back().rows;
            if (total > MAX_ROWS) {
                throw std::length_error("calculation table: more rows than an int holds");
            }
            _first_row.push_back(static_cast<int>(total));
        }
        // Filled in a second pass, when the total is known and one reservation suffices.
        _row_to_segment.reserve(static_cast<std::size_t>(total));
        for (std::size_t i = 0; i < count; ++i) {
            _row_to_segment.insert(_row_to_segment.end(), static_cast<std::size_t>(_rows[i].rows),
                                   static_cast<int>(i));
        }
    } catch (...) {
        // A failure may come between the vectors, leaving them out of step. They are emptied, and
        // the reset is ended before rethrowing, since a begun reset must be closed for the views.
        _pairs.clear();
        _rows.clear();
        _row_to_segment.clear();
        _first_row.assign(1, 0); // within the capacity already held: cannot throw
        endResetModel();
        throw;
    }
    endResetModel();
}

void TTRModel::clear() {
    // Tests the pairs, not the rows: segments without a cable show nothing but still have to go.
    if (_pairs.empty()) {
        return;
    }
    beginResetModel();
    _pairs.clear();
    _rows.clear();
    _row_to_segment.clear();
    _first_row.assign(1, 0);
    endResetModel();
}

void TTRModel::_shift_after(int from_row, int row_delta, int from_segment, int segment_delta) {
    if (segment_delta != 0) {
        for (auto r = static_cast<std::size_t>(from_row); r < _row_to_segment.size(); ++r) {
            _row_to_segment[r] += segment_delta;
        }
    }
    if (row_delta != 0) {
        // Runs through the last entry too, which keeps the total row count right.
        for (auto s = static_cast<std::size_t>(from_segment); s < _first_row.size(); ++s) {
            _first_row[s] += row_delta;
        }
    }
}

void TTRModel::_renumbered(int from_row, bool segments_moved) {
    const int last = _total_rows() - 1;
    if (from_row <= last) {
        // Column 1 lies inside the wider range although its text is unchanged, as a change is
        // announced as one rectangle.
        emit dataChanged(index(from_row, 0), index(last, segments_moved ? 2 : 0),
                         {Qt::DisplayRole});
    }
}

bool TTRModel::insert_segment(int index, const models::Segment& segment,
                              const models::CalcResult& result) {
    if (index < 0 || index > segment_count()) {
        return false;
    }
    // Everything that can fail happens before the views hear of the change.
    Pair pair{segment, result};
    SegmentRows prepared = _prepare(segment, result);
    const int n = prepared.rows;
    // Subtracting avoids the int overflow that adding n to the total could cause.
    if (n > MAX_ROWS - _total_rows()) {
        return false;
    }
    make_room(_pairs, 1);
    make_room(_rows, 1);
    make_room(_first_row, 1);
    make_room(_row_to_segment, static_cast<std::size_t>(n));

    // Valid for index == segment_count() too: the last entry is the total, where appended rows
    // begin.
    const int r0 = _first_row[index];
    // Qt needs a non-empty range, so a segment without rows is added unannounced.
    if (n > 0) {
        beginInsertRows(QModelIndex(), r0, r0 + n - 1);
    }
    _pairs.insert(_pairs.begin() + index, std::move(pair));
    _rows.insert(_rows.begin() + index, std::move(prepared));
    // Take first rows 0, 2, 5 and a new segment 1 with 2 rows. Inserting gives 0, 2, 2, 5, and the
    // shift by 2 from entry 2 gives 0, 2, 4, 7. The row map goes from 0 0 1 1 1 to 0 0 1 1 2 2 2.
    _first_row.insert(_first_row.begin() + index, r0);
    _row_to_segment.insert(_row_to_segment.begin() + r0, static_cast<std::size_t>(n), index);
    _shift_after(r0 + n, n, index + 1, 1);
    if (n > 0) {
        endInsertRows();
    }
    // Needed even with no new rows, because the later segments' numbers in column 2 have moved.
    _renumbered(r0 + n, true);
    return true;
}

bool TTRModel::replace_segment(int index, const models::Segment& segment,
                               const models::CalcResult& result) {
    if (index < 0 || index >= segment_count()) {
        return false;
    }
    Pair pair{segment, result};
    SegmentRows prepared = _prepare(segment, result);
    const int old_n = _rows[index].rows;
    const int n = prepared.rows;
    if (n - old_n > MAX_ROWS - _total_rows()) {
        return false;
    }
    const int r0 = _first_row[index];
    const auto commit = [&] {
        _pairs[index] = std::move(pair);
        _rows[index] = std::move(prepared);
    };
    if (n > old_n) {
        make_room(_row_to_segment, static_cast<std::size_t>(n - old_n));
        beginInsertRows(QModelIndex(), r0 + old_n, r0 + n - 1);
        commit();
        _row_to_segment.insert(_row_to_segment.begin() + r0 + old_n,
                               static_cast<std::size_t>(n - old_n), index);
        _shift_after(r0 + n, n - old_n, index + 1, 0);
        endInsertRows();
    } else if (n < old_n) {
        // Shrinking from 4 rows to 1 at r0 = 2 removes rows 3 to 5, so the surviving row keeps its
        // place.
        beginRemoveRows(QModelIndex(), r0 + n, r0 + old_n - 1);
        commit();
        _row_to_segment.erase(_row_to_segment.begin() + r0 + n,
                              _row_to_segment.begin() + r0 + old_n);
        _shift_after(r0 + n, n - old_n, index + 1, 0);
        endRemoveRows();
    } else {
        commit();
    }
    const int common = std::min(n, old_n);
    if (common > 0) {
        // No roles are named, so views refresh the background as well as the texts; the failure
        // mark may have changed.
        emit dataChanged(this->index(r0, 0), this->index(r0 + common - 1, COLUMN_COUNT - 1));
    }
    // Only a new row count moves the later running numbers; the segment numbers stay.
    if (n != old_n) {
        _renumbered(r0 + n, false);
    }
    return true;
}

bool TTRModel::remove_segment(int index) {
    if (index < 0 || index >= segment_count()) {
        return false;
    }
    const int n = _rows[index].rows;
    const int r0 = _first_row[index];
    if (n > 0) {
        beginRemoveRows(QModelIndex(), r0, r0 + n - 1);
    }
    _pairs.erase(_pairs.begin() + index);
    _rows.erase(_rows.begin() + index);
    _first_row.erase(_first_row.begin() + index);
    _row_to_segment.erase(_row_to_segment.begin() + r0, _row_to_segment.begin() + r0 + n);
    // With first rows 0, 2, 4, 7, removing segment 1 of 2 rows leaves 0, 4, 7; shifting by -2 from
    // entry 1 then gives 0, 2, 5.
    _shift_after(r0, -n, index, -1);
    if (n > 0) {
        endRemoveRows();
    }
    _renumbered(r0, true);
    return true;
}

} // namespace fervandix::ui
