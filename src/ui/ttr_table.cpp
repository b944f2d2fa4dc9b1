#include "ui/ttr_table.h"

#include "config/constants.h"
#include "ui/fast_tool_button.h"
#include "utils/number_format.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fervandix::ui {

const std::array<QString, TTRTable::COLUMN_COUNT> TTRTable::HEADERS{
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

const std::array<int, TTRTable::COLUMN_COUNT> TTRTable::DEFAULT_WIDTHS{
    80, 130, 70, 80, 70, 80, 70, 70, 110, 90, 70, 70, 70, 70, 70, 90, 80, 90, 90, 90, 90, 70, 70};

namespace {

constexpr int MIN_SECTION = 40;
constexpr int MAX_SECTION = 800;

QString fixed(double value, int decimals) {
    return QString::fromStdString(numfmt::fixed(value, decimals));
}

// A whole number of a count field; counts far outside int become the nearest int.
long long truncated(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    constexpr double limit = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<long long>(std::clamp(t, -limit, limit));
}

// A result without a cable mark counts as one whose cable could not be chosen.
bool has_cable(const models::CalcResult& result) {
    return !result.cable_mark.empty() && result.cable_mark != models::ERR;
}

int section_count(const models::CalcResult& result) {
    return result.sections > 0 ? result.sections : 1;
}

// The texts of one segment that all its sections share, and the per-section figures.
struct SegmentRows {
    std::array<QString, TTRTable::COLUMN_COUNT> shared;
    std::vector<int> valves, supports, flanges, drains;
    bool failed = false;
};

SegmentRows prepare_rows(const models::Segment& seg, const models::CalcResult& result, int n) {
    // A record that never saw the calculation is no "segment as used": fall back to the input.
    const models::Segment& used = result.seg_used == models::Segment{} ? seg : result.seg_used;
    const models::Metrics& metrics = result.metrics;

    const double section_length_m = seg.length_mm / 1000.0 / n;
    const double section_loss = result.loss / n;
    const double power = result.power_per_meter;

    double cable_length = metrics.length_cable.value_or(0.0);
    if (cable_length == 0.0 && power > 0.0 && section_loss > 0.0) {
        cable_length = std::max(1.0, section_loss / power);
    }

    const int strands_used = std::max(1, used.strands);
    const double ratio = power > 0.0 ? metrics.q_lin / (power * strands_used) : 0.0;
    double consumption = ratio < 1.0 ? 1.0 : std::ceil(ratio * 10.0) / 10.0;
    if (used.strands != 1) {
        consumption = static_cast<double>(used.strands);
    }

    double start_current = 0.0;
    double max_length = 0.0;
    try {
        const config::Limits limits = config::get_limits(result.cable_mark, seg.t_min_on);
        start_current = limits.first > 0.0 ? 16.0 / limits.first : 0.0;
        max_length = limits.second;
    } catch (const std::exception&) {
        // A mark outside the circuit-length table has no limits: both columns show the dash.
    }

    SegmentRows rows;
    rows.failed = !result.success;
    auto& s = rows.shared;
    s[1] = QString::fromStdString(seg.name);
    s[3] = fixed(seg.diameter_mm, 1);
    s[4] = fixed(section_length_m, 2);
    s[9] = QString::fromStdString(seg.ins_material);
    s[10] = fixed(seg.ins_lambda, 3);
    s[11] = fixed(seg.ins_thick_mm, 1);
    s[12] = fixed(used.t_req, 1);
    s[13] = fixed(used.t_env_min, 1);
    s[14] = fixed(used.t_exposure_max, 1);
    s[15] = fixed(section_loss, 2);
    s[16] = QString::fromStdString(config::format_cable_mark(result.cable_mark, seg.jacket));
    s[17] = fixed(power, 2);
    s[18] = QString::fromStdString(numfmt::shortest(consumption));
    s[19] = fixed(power * cable_length, 2);
    s[20] = max_length > 0.0 ? fixed(max_length, 2) : QStringLiteral("—");
    s[21] = start_current > 0.0 ? fixed(start_current, 2) : QStringLiteral("—");
    s[22] = fixed(cable_length, 2);

    rows.valves = TTRTable::_distribute_items(seg.valves, n);
    rows.supports = TTRTable::_distribute_items(seg.supports, n);
    rows.flanges = TTRTable::_distribute_items(seg.flanges, n);
    rows.drains = TTRTable::_distribute_items(seg.drains, n);
    return rows;
}

// A read-only cell centred in both directions. The alignment is answered by the class instead of
// being stored in every item: a full table holds well over a hundred thousand cells, and a
// second stored value per cell costs an allocation each time the table is rebuilt.
class CentredItem : public QTableWidgetItem {
  public:
    explicit CentredItem(const QString& text) : QTableWidgetItem(text, UserType) {
        setFlags(flags() & ~Qt::ItemIsEditable);
    }

    QVariant data(int role) const override {
        if (role == Qt::TextAlignmentRole) {
            const QVariant stored = QTableWidgetItem::data(role);
            return stored.isValid() ? stored : QVariant(int(Qt::AlignCenter));
        }
        return QTableWidgetItem::data(role);
    }

    QTableWidgetItem* clone() const override { return new CentredItem(*this); }
};

QTableWidgetItem* make_item(const QString& text) {
    return new CentredItem(text);
}

} // namespace

TTRTable::TTRTable(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        _default_widths[i] = DEFAULT_WIDTHS[static_cast<std::size_t>(i)];
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    table = new QTableWidget(this);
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
    connect(table, &QTableWidget::itemSelectionChanged, this, &TTRTable::on_row_selected);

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

    load_column_widths();
}

void TTRTable::_setup_header() {
    table->setColumnCount(COLUMN_COUNT);
    QStringList labels;
    for (const QString& header : HEADERS) {
        labels << header;
    }
    table->setHorizontalHeaderLabels(labels);
    QHeaderView* header = table->horizontalHeader();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
    }
    for (const auto& [column, width] : _default_widths) {
        if (column < table->columnCount()) {
            header->resizeSection(column, width);
        }
    }
    header->setMinimumSectionSize(MIN_SECTION);
    header->setMaximumSectionSize(MAX_SECTION);
}

QString TTRTable::column_key(int column) {
    return QStringLiteral("ttr_column_") + QString::number(column);
}

void TTRTable::save_column_widths() {
    const QHeaderView* header = table->horizontalHeader();
    for (int i = 0; i < table->columnCount(); ++i) {
        settings.setValue(column_key(i), header->sectionSize(i));
    }
}

void TTRTable::load_column_widths() {
    QHeaderView* header = table->horizontalHeader();
    const QScopedValueRollback<bool> applying(_applying_widths, true);
    for (int i = 0; i < table->columnCount(); ++i) {
        const QVariant stored = settings.value(column_key(i));
        if (!stored.isValid()) {
            continue;
        }
        // Anything but a whole number the header accepts is someone else's value: keep ours.
        bool ok = false;
        const int width = stored.toString().trimmed().toInt(&ok);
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
    save_column_widths();
}

void TTRTable::on_section_resized(int /*logical_index*/, int /*old_size*/, int /*new_size*/) {
    if (!_applying_widths) {
        save_column_widths();
    }
}

std::vector<int> TTRTable::_distribute_items(double total, double sections) {
    const long long whole = truncated(total);
    const long long m = std::max(1LL, truncated(sections));
    // Floor division, so that a negative total also leaves 0 <= r < m.
    long long q = whole / m;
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

void TTRTable::set_cell(int row, int col, const QString& value) {
    table->setItem(row, col, make_item(value));
}

void TTRTable::highlight_row(int row, const QColor& color) {
    for (int col = 0; col < table->columnCount(); ++col) {
        if (QTableWidgetItem* item = table->item(row, col)) {
            item->setBackground(color);
        }
    }
}

void TTRTable::on_row_selected() {
    const QList<QTableWidgetItem*> selected = table->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const int row = selected.first()->row();
    if (row >= 0 && static_cast<std::size_t>(row) < row_to_segment.size()) {
        emit segment_selected(row_to_segment[static_cast<std::size_t>(row)]);
    }
}

void TTRTable::update_data(const std::vector<models::Segment>& segments,
                           const std::vector<models::CalcResult>& results) noexcept {
    try {
        segments_data.clear();
        row_to_segment.clear();
        const std::size_t pairs = std::min(segments.size(), results.size());
        segments_data.reserve(pairs);
        long long row_count = 0;
        for (std::size_t i = 0; i < pairs; ++i) {
            segments_data.emplace_back(segments[i], results[i]);
            if (has_cable(results[i])) {
                row_count += section_count(results[i]);
            }
        }
        // The old rows go in one step rather than item by item as they are overwritten.
        table->setRowCount(0);
        if (row_count == 0) {
            return;
        }
        _fill(static_cast<int>(std::min<long long>(row_count, std::numeric_limits<int>::max())));
    } catch (...) {
        // Out of memory part-way: an empty table is better than one that lies.
        table->setRowCount(0);
        row_to_segment.clear();
    }
}

void TTRTable::_fill(int row_count) {
    table->setRowCount(row_count);
    row_to_segment.reserve(static_cast<std::size_t>(row_count));

    int row = 0;
    for (std::size_t s0 = 0; s0 < segments_data.size() && row < row_count; ++s0) {
        const auto& [seg, result] = segments_data[s0];
        if (!has_cable(result)) {
            continue;
        }
        const int n = section_count(result);
        const SegmentRows prepared = prepare_rows(seg, result, n);
        const QString prefix = QString::number(s0 + 1) + QLatin1Char('.');
        for (int k = 1; k <= n && row < row_count; ++k) {
            const auto share = static_cast<std::size_t>(k - 1);
            for (int col = 0; col < COLUMN_COUNT; ++col) {
                QString text;
                switch (col) {
                case 0:
                    text = QString::number(row + 1);
                    break;
                case 2:
                    text = prefix + QString::number(k);
                    break;
                case 5:
                    text = QString::number(prepared.valves[share]);
                    break;
                case 6:
                    text = QString::number(prepared.supports[share]);
                    break;
                case 7:
                    text = QString::number(prepared.flanges[share]);
                    break;
                case 8:
                    text = QString::number(prepared.drains[share]);
                    break;
                default:
                    text = prepared.shared[static_cast<std::size_t>(col)];
                    break;
                }
                QTableWidgetItem* item = make_item(text);
                if (prepared.failed) {
                    // Coloured before it joins the table, so no change is signalled per cell.
                    item->setBackground(FAILED_ROW_COLOR);
                }
                table->setItem(row, col, item);
            }
            row_to_segment.push_back(static_cast<int>(s0));
            ++row;
        }
    }

    if (table->rowCount() > 0) {
        table->selectRow(0);
    }
}

} // namespace fervandix::ui
