/*
 * Turns keyed values into texts and shows them for one segment as metric cards, a note and detail
 * rows. The widget tree is built once; after that set_pipeline_mode chooses the cards,
 * update_metrics fills them and populate_details fills the rows. The order matters, because
 * choosing the cards resets their texts and removes the rows, and a metric without a card is
 * skipped. Cards and rows are reused where possible, so moving to another segment mostly changes
 * label texts.
 */
#include "ui/result_panel.h"

#include "utils/number_format.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace fervandix::ui {

// A text or an absent value gives 0.0, which looks the same as a stored zero, so callers check
// is_number() first.
double PanelValue::number() const {
    if (const auto* whole = std::get_if<long long>(&value_)) {
        return static_cast<double>(*whole);
    }
    if (const auto* real = std::get_if<double>(&value_)) {
        return *real;
    }
    return 0.0;
}

QString PanelValue::plain_text() const {
    if (const auto* whole = std::get_if<long long>(&value_)) {
        return QString::number(*whole);
    }
    if (const auto* real = std::get_if<double>(&value_)) {
        return QString::fromStdString(numfmt::shortest(*real));
    }
    if (const auto* text = std::get_if<QString>(&value_)) {
        return *text;
    }
    return QStringLiteral("—");
}

} // namespace fervandix::ui

namespace {

using fervandix::ui::PanelValue;

const QString DASH = QStringLiteral("—");

// Widgets taken out of a layout vanish at once and are deleted when the event loop gets to it,
// so a rebuild triggered from one of their own signals stays safe.
void clear_layout(QLayout* layout) {
    // takeAt hands the layout item to the caller, so it is deleted here, separately from its
    // widget. Index 0 is right each time because the remaining items move up.
    while (layout->count() > 0) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// Numbers get two decimals and texts pass unchanged. An absent value still carries its unit, as in
// "— Вт".
QString grouped(const PanelValue& value, const QString& unit) {
    if (value.is_none()) {
        return DASH + unit;
    }
    if (value.is_number()) {
        return QString::fromStdString(fervandix::numfmt::fixed_grouped(value.number(), 2)) + unit;
    }
    return value.plain_text() + unit;
}

// The fallback serves missing keys only. A key stored without a value comes back as no value,
// which the formatters also print as a dash.
PanelValue entry(const ResultPanel::PanelMetrics& metrics, const QString& key,
                 const PanelValue& fallback = {}) {
    const auto it = metrics.find(key);
    return it == metrics.end() ? fallback : it->second;
}

} // namespace

const QStringList ResultPanel::PIPELINE_KEYS{"sections", "loss", "loss_lin", "cable",
                                             "power",    "heat", "length",   "breaker"};
const QStringList ResultPanel::SHORT_KEYS{"sections", "cable", "power", "heat", "length"};

ResultPanel::ResultPanel(QWidget* parent) : QGroupBox(parent) {
    _setup_ui();
}

QString ResultPanel::metric_title(const QString& key) {
    static const std::map<QString, QString> titles{
        {"sections", "Количество секций"}, {"loss", "Теплопотери"},
        {"loss_lin", "Уд. теплопотери"},   {"cable", "Марка кабеля"},
        {"power", "Мощность ленты"},       {"heat", "Мощность обогрева"},
        {"length", "Длина кабеля"},        {"breaker", "Автомат"},
    };
    const auto it = titles.find(key);
    return it == titles.end() ? key : it->second;
}

void ResultPanel::_setup_ui() {
    setTitle(QStringLiteral("Результат по участку"));
    setStyleSheet(QStringLiteral("ResultPanel { background-color: #FDFDFD; border: 2px solid "
                                 "#E0D5D7; border-radius: 12px; }"));

    auto* main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the visible area, which is what makes the long note and the
    // detail values wrap.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: transparent; }"));
    main_layout->addWidget(scroll);

    scroll_content = new QWidget();
    scroll_layout = new QVBoxLayout(scroll_content);
    scroll_layout->setContentsMargins(10, 8, 10, 8);
    scroll_layout->setSpacing(4);

    metrics_grid = new QGridLayout();
    metrics_grid->setSpacing(4);
    scroll_layout->addLayout(metrics_grid);

    auto* opt_row = new QWidget(scroll_content);
    opt_row->setStyleSheet(QStringLiteral("background-color: #FAF0F2; border-radius: 8px;"));
    auto* opt_layout = new QHBoxLayout(opt_row);
    opt_layout->setContentsMargins(12, 8, 12, 8);
    auto* opt_label = new QLabel(QStringLiteral("Оптимизация:"), opt_row);
    opt_label->setStyleSheet(QStringLiteral("font-size: 13px; color: #7F8C8D; font-weight: 500;"));
    opt_value = new QLabel(DASH, opt_row);
    // Notes of several remarks are long; they wrap rather than widen the panel past its window.
    opt_value->setWordWrap(true);
    opt_value->setStyleSheet(QStringLiteral("font-size: 13px; color: #880412; font-weight: 600;"));
    opt_layout->addWidget(opt_label);
    // The note takes the free width first, so it wraps only when the panel is really narrow.
    opt_layout->addWidget(opt_value, 1);
    opt_layout->addStretch();
    scroll_layout->addWidget(opt_row);

    auto* separator = new QFrame(scroll_content);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(
        QStringLiteral("color: #E0D5D7; background-color: #E0D5D7; max-height: 1px;"));
    scroll_layout->addWidget(separator);

    details_container = new QWidget(scroll_content);
    details_layout = new QVBoxLayout(details_container);
    details_layout->setContentsMargins(8, 4, 8, 4);
    details_layout->setSpacing(1);
    scroll_layout->addWidget(details_container);

    scroll_layout->addStretch(1);
    scroll->setWidget(scroll_content);
}

// Builds a card but does not place it. The value label is returned beside the card so that later
// updates can change the text without searching for it.
std::pair<QWidget*, QLabel*> ResultPanel::_create_metric_card(const QString& title) {
    auto* card = new QWidget(scroll_content);
    card->setStyleSheet(QStringLiteral("background-color: #F9F7F8; border-radius: 8px;"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(1);
    auto* title_label = new QLabel(title, card);
    title_label->setStyleSheet(
        QStringLiteral("font-size: 11px; color: #7F8C8D; font-weight: 500;"));
    auto* value_label = new QLabel(DASH, card);
    value_label->setStyleSheet(
        QStringLiteral("font-size: 14px; color: #1A1A1A; font-weight: 700;"));
    layout->addWidget(title_label);
    layout->addWidget(value_label);
    return {card, value_label};
}

// The title and the optimisation note stay as they were; set_title and update_metrics replace
// them.
void ResultPanel::set_pipeline_mode(bool enabled) {
    rebuild_metrics(enabled ? PIPELINE_KEYS : SHORT_KEYS);
    _clear_details();
}

void ResultPanel::rebuild_metrics(const QStringList& keys) {
    // Showing another segment asks for the same cards again: they are kept and emptied, which
    // costs nothing like building eight cards anew on every change of a large project.
    if (keys == _metric_keys && !metrics_labels.empty()) {
        for (auto& [key, label] : metrics_labels) {
            label->setText(DASH);
        }
        return;
    }
    clear_layout(metrics_grid);
    // Both maps hold plain pointers to the widgets just queued for deletion, so they are emptied
    // before anything can look a card up again.
    metrics_labels.clear();
    metrics_cards.clear();
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys.at(i);
        const auto [card, value_label] = _create_metric_card(metric_title(key));
        // Cards fill the grid row by row: index 3 lands in row 1, column 1. Eight keys take four
        // full rows, while five leave the right cell of the third row empty.
        metrics_grid->addWidget(card, i / 2, i % 2);
        metrics_labels[key] = value_label;
        metrics_cards[key] = card;
    }
    _metric_keys = keys;
    scroll_content->adjustSize();
    updateGeometry();
}

// Offers a text for each of the eight possible cards and lets the lookup drop those not on show,
// so the short set passes over "loss", "loss_lin" and "breaker". Missing metrics are written as
// dashes, which keeps the previous segment's figures from staying behind.
void ResultPanel::update_metrics(const PanelMetrics& metrics) {
    const auto show = [this](const QString& key, const QString& text) {
        const auto it = metrics_labels.find(key);
        if (it != metrics_labels.end()) {
            it->second->setText(text);
        }
    };
    show("sections", entry(metrics, "sections", DASH).plain_text());
    show("loss", _fmt_w(entry(metrics, "loss")));
    show("loss_lin", _fmt_wpm(entry(metrics, "loss_lin")));
    // The card is called "cable", but its value arrives under the key "mark".
    show("cable", entry(metrics, "mark", DASH).plain_text());
    show("power", _fmt_wpm(entry(metrics, "power")));
    show("heat", _fmt_w(entry(metrics, "heat")));
    show("length", _fmt_m(entry(metrics, "length")));
    show("breaker", _fmt_a(entry(metrics, "breaker")));
    opt_value->setText(entry(metrics, "opt_note", DASH).plain_text());
}

// Takes all rows out of the layout, then puts back as many as there are fields. After a segment
// with nine fields, one with five reuses rows 0 to 4, and rows 5 to 8 stay hidden in _detail_rows.
void ResultPanel::populate_details(const PanelDetails& fields) {
    _clear_details();
    if (fields.empty()) {
        details_container->hide();
        scroll_content->adjustSize();
        updateGeometry();
        return;
    }
    // Rows are kept between segments and only their texts change; a segment with more detail
    // rows than any before it adds the missing ones.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i == _detail_rows.size()) {
            _detail_rows.push_back(_create_detail_row());
        }
        // The reference is taken after the possible push_back, since growing the vector may move
        // its elements.
        const DetailRow& row = _detail_rows[i];
        row.label->setText(fields[i].first);
        row.value->setText(fields[i].second);
        details_layout->addWidget(row.row);
        row.row->show();
    }
    details_container->show();
    details_container->adjustSize();
    scroll_content->adjustSize();
    updateGeometry();
}

ResultPanel::DetailRow ResultPanel::_create_detail_row() {
    auto* row = new QWidget(details_container);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(12);
    auto* label = new QLabel(row);
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #7F8C8D; font-weight: 500;"));
    auto* value = new QLabel(row);
    value->setWordWrap(true);
    value->setStyleSheet(QStringLiteral("font-size: 13px; color: #2C3E50;"));
    layout->addWidget(label, 0);
    layout->addWidget(value, 1);
    return {row, label, value};
}

void ResultPanel::_clear_details() {
    // The rows leave the layout and hide; they stay for the next segment's details.
    while (details_layout->count() > 0) {
        QLayoutItem* item = details_layout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
        }
        // Deleting the item leaves the row widget alive: it belongs to details_container, and
        // _detail_rows still points to it.
        delete item;
    }
}

void ResultPanel::set_title(const QString& title) {
    _full_title = QStringLiteral("Результат по участку: ") + title;
    _fit_title();
}

QString ResultPanel::full_title() const {
    return _full_title.isEmpty() ? title() : _full_title;
}

QSize ResultPanel::minimumSizeHint() const {
    // As wide as the content needs; a group box would also make room for its whole title.
    QSize hint = QWidget::minimumSizeHint();
    // The height still comes from the group box, which reserves space for the title line.
    hint.setHeight(QGroupBox::minimumSizeHint().height());
    return hint;
}

void ResultPanel::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    _fit_title();
}

// Shortens from _full_title and not from the text on show, so widening the panel brings the cut
// part back. A width of 348 leaves 300 pixels for the title; at 48 or less the room is 0, never
// negative.
void ResultPanel::_fit_title() {
    if (_full_title.isEmpty()) {
        return;
    }
    // Room for the title: the frame's width less its padding on both sides and the rounded
    // corner it starts after.
    const int room = std::max(0, width() - TITLE_MARGIN);
    const QString shown = fontMetrics().elidedText(_full_title, Qt::ElideRight, room);
    if (shown != title()) {
        setTitle(shown);
    }
    setToolTip(shown == _full_title ? QString() : _full_title);
}

QString ResultPanel::_fmt_w(const PanelValue& value) {
    return grouped(value, QStringLiteral(" Вт"));
}

QString ResultPanel::_fmt_wpm(const PanelValue& value) {
    return grouped(value, QStringLiteral(" Вт/м"));
}

// Unlike the watt formatters, this one neither rounds nor groups: a real 12.5 gives "12.5 м", and
// an absent value gives "— м".
QString ResultPanel::_fmt_m(const PanelValue& value) {
    return value.plain_text() + QStringLiteral(" м");
}

QString ResultPanel::_fmt_a(const PanelValue& value) {
    return value.plain_text() + QStringLiteral(" А");
}
