/*
 * Presents a cabinet as a sortable table of circuits, a small table of phase loads and a line of
 * totals. The circuits are copied into a ScheduleModel; the view takes display texts from it
 * through a sorting proxy, and the proxy compares the plain values behind them. The phase table
 * and the totals are formatted once in the constructor, so the dialog is a snapshot that does not
 * follow later changes to the cabinet. Downloading is left to the function passed in by the
 * opener, and the dialog stays open while and after it is called.
 */
#include "ui/schedule_dialog.h"

#include "documents/schedule_workbook.h"
#include "utils/number_format.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace fervandix::ui {

namespace {

// The order is shared by data(), the short headings in headerData() and
// documents::SCHEDULE_HEADINGS, which are all reached by column number. Moving or adding a column
// means changing them together. COLUMN_COUNT stays last so that it equals the number of columns,
// now 10.
enum Column {
    Number,
    Segment,
    Section,
    Mark,
    Length,
    Power,
    StartCurrent,
    Breaker,
    Rcd,
    Phase,
    COLUMN_COUNT
};

constexpr int PHASES_ROWS = schedule::PHASES;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Powers are grouped as on the result page; currents keep two places.
QString power_text(double w) {
    return qs(numfmt::fixed_grouped(w, 2));
}
QString current_text(double a) {
    return qs(numfmt::fixed(a, 2));
}

} // namespace

// The list is taken by value and moved in, so the model owns its circuits and does not depend on
// the cabinet staying alive.
ScheduleModel::ScheduleModel(std::vector<schedule::Circuit> circuits, QObject* parent)
    : QAbstractTableModel(parent), _circuits(std::move(circuits)) {}

// Qt asks for the children of a cell by passing a valid parent; a flat table has none, so the
// answer is 0.
int ScheduleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_circuits.size());
}

int ScheduleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant ScheduleModel::data(const QModelIndex& index, int role) const {
    // Only the row is checked here, because it indexes the vector; an unknown column ends in the
    // default branch of the switch.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const schedule::Circuit& c = _circuits[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        const int col = index.column();
        // Names and marks read from the left, the phase is centred, and the numeric columns line
        // up on the right.
        const Qt::Alignment across = col == Segment || col == Mark ? Qt::AlignLeft
                                     : col == Phase                ? Qt::AlignHCenter
                                                                   : Qt::AlignRight;
        return QVariant::fromValue(Qt::AlignVCenter | across);
    }
    if (role != Qt::DisplayRole && role != SORT_ROLE) {
        return {};
    }
    // Formatted numbers must not be compared as text: 1200 would come before 900, because 1 sorts
    // before 9. Length, power and starting current therefore give a text for display and the
    // double for sorting. The other columns return the same value for both roles.
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case Number:
        return c.number;
    case Segment:
        return qs(c.segment);
    case Section:
        return c.section;
    case Mark:
        return qs(c.mark);
    case Length:
        return display ? QVariant(qs(numfmt::shortest(c.length_m))) : QVariant(c.length_m);
    case Power:
        return display ? QVariant(power_text(c.power_w)) : QVariant(c.power_w);
    case StartCurrent:
        return display ? QVariant(current_text(c.start_current_a)) : QVariant(c.start_current_a);
    case Breaker:
        return c.breaker_a;
    case Rcd:
        return c.rcd_ma;
    case Phase:
        return qs(schedule::phase_name(c.phase));
    default:
        return {};
    }
}

QVariant ScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // This range check also guards the two lookups by section below. Row headings get nothing, and
    // the dialog hides that header anyway.
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) {
        return {};
    }
    // The workbook's headings, on two lines where they are long, so that a whole row fits the
    // dialog without scrolling sideways.
    static const QStringList SHORT{QStringLiteral("№"),
                                   QStringLiteral("Участок"),
                                   QStringLiteral("Секция"),
                                   QStringLiteral("Марка\nкабеля"),
                                   QStringLiteral("Длина\nкабеля, м"),
                                   QStringLiteral("Мощность,\nВт"),
                                   QStringLiteral("Пусковой\nток, А"),
                                   QStringLiteral("Автомат,\nА"),
                                   QStringLiteral("УЗО,\nмА"),
                                   QStringLiteral("Фаза")};
    if (role == Qt::DisplayRole) {
        return SHORT[section];
    }
    // The tooltip gives the workbook's own heading in place of the shortened one. The length is
    // passed along, so the conversion does not rely on a terminating zero.
    if (role == Qt::ToolTipRole) {
        const auto heading = documents::SCHEDULE_HEADINGS[static_cast<std::size_t>(section)];
        return QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()));
    }
    return {};
}

// The cabinet is read only during construction, so the reference need not outlive it. The download
// function is kept for the life of the dialog, and whatever it captures by reference has to last
// as long.
ScheduleDialog::ScheduleDialog(const schedule::Cabinet& cabinet, std::function<void()> download,
                               QWidget* parent)
    : QDialog(parent), _download(std::move(download)) {
    setWindowTitle(QStringLiteral("Щит — ") + qs(cabinet.title));
    setObjectName(QStringLiteral("schedule_dialog"));
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(
        QStringLiteral("Каждая нагревательная секция — отдельная цепь со своим автоматом и УЗО "
                       "30 мА; цепи распределены по фазам, самые мощные первыми на наименее "
                       "нагруженную фазу."),
        this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* model = new ScheduleModel(cabinet.circuits, this);
    proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model);
    // Without this the proxy would compare the display texts, which is its default.
    proxy->setSortRole(ScheduleModel::SORT_ROLE);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("schedule_table"));
    table->setModel(proxy);
    table->setSortingEnabled(true);
    // Switching sorting on sorts at once by the header's current indicator, so the opening order,
    // by circuit number from the lowest, is set after it.
    table->sortByColumn(Number, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    // Every column as wide as its texts, the phase last taking what is left, so that the whole
    // row is seen without scrolling sideways.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);

    // The phases as a small table of their own: they are read across, L1 against L2 and L3.
    auto* phases = new QStandardItemModel(PHASES_ROWS, 5, this);
    phases->setHorizontalHeaderLabels({QStringLiteral("Фаза"), QStringLiteral("Цепей"),
                                       QStringLiteral("Мощность, Вт"), QStringLiteral("Ток, А"),
                                       QStringLiteral("Пусковой ток, А")});
    // Phase loads are stored from 0 but phases are named from 1: row 0 shows phases[0] under the
    // name of phase 1.
    for (int i = 0; i < PHASES_ROWS; ++i) {
        const schedule::PhaseLoad& p = cabinet.phases[static_cast<std::size_t>(i)];
        // The number of cells has to match the five columns and headings set above.
        const QStringList cells{qs(schedule::phase_name(i + 1)), QString::number(p.circuits),
                                power_text(p.power_w), current_text(p.current_a),
                                current_text(p.start_current_a)};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QStandardItem(cells[col]);
            item->setEditable(false);
            item->setTextAlignment(Qt::AlignVCenter | (col == 0 ? Qt::AlignLeft : Qt::AlignRight));
            phases->setItem(i, col, item);
        }
    }
    phase_table = new QTableView(this);
    phase_table->setObjectName(QStringLiteral("phase_table"));
    phase_table->setModel(phases);
    phase_table->verticalHeader()->hide();
    phase_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    phase_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    phase_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table is made exactly as tall as its contents, since its vertical scroll bar is off and
    // a lower height would cut off the last phase. With a header of 24 pixels, three rows of 30
    // and a frame of 1, that is 24 + 90 + 2 = 116. The hidden vertical header still supplies the
    // row height.
    phase_table->setFixedHeight(phase_table->horizontalHeader()->sizeHint().height() +
                                PHASES_ROWS * phase_table->verticalHeader()->defaultSectionSize() +
                                2 * phase_table->frameWidth());
    layout->addWidget(phase_table);

    // The first arg() fills %1, and the second fills %2 to %6 in one pass, in the order of its
    // arguments. The percent sign after %4 has no digit behind it, so it stays as text.
    summary = new QLabel(
        QStringLiteral("Цепей: %1, кабель %2 м, мощность %3 Вт. Небаланс фаз: %4 %. "
                       "Ток ввода: %5 А. Вводной автомат: %6 А.")
            .arg(cabinet.circuits.size())
            .arg(qs(numfmt::shortest(cabinet.length_m)), power_text(cabinet.power_w),
                 qs(numfmt::fixed(cabinet.imbalance_pct, 1)),
                 current_text(cabinet.incoming_current_a), QString::number(cabinet.main_breaker_a)),
        this);
    summary->setObjectName(QStringLiteral("schedule_summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    download_button = new QPushButton(QStringLiteral("Скачать щит"), this);
    download_button->setObjectName(QStringLiteral("btn_download_schedule"));
    close_button = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(download_button);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
    connect(download_button, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a dialog opened without a download does
        // nothing on the click.
        if (_download) {
            _download();
        }
    });
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    resize(1100, 640);
}

} // namespace fervandix::ui
