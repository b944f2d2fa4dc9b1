#pragma once

#include <QGroupBox>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace fervandix::ui {

// One value handed to the result panel: a whole number, a real, a text, or nothing. The pipe
// window passes numbers; the roof window passes texts where several downpipes give several.
class PanelValue {
  public:
    PanelValue() = default;
    PanelValue(std::nullopt_t) {}
    PanelValue(int value) : value_(static_cast<long long>(value)) {}
    PanelValue(long long value) : value_(value) {}
    PanelValue(double value) : value_(value) {}
    PanelValue(QString text) : value_(std::move(text)) {}
    PanelValue(const char* utf8) : value_(QString::fromUtf8(utf8)) {}
    PanelValue(const std::string& utf8) : value_(QString::fromStdString(utf8)) {}
    template <class T>
    PanelValue(const std::optional<T>& value)
        : PanelValue(value ? PanelValue(*value) : PanelValue()) {}

    bool is_none() const { return std::holds_alternative<std::monostate>(value_); }
    bool is_number() const {
        return std::holds_alternative<long long>(value_) || std::holds_alternative<double>(value_);
    }
    bool is_text() const { return std::holds_alternative<QString>(value_); }
    // The number as a real; meaningful only when is_number().
    double number() const;

    // Digits of a whole number; the shortest text of a real that reads back to it, always with a
    // decimal point (96.0, 12.5); a text unchanged; "—" for nothing.
    QString plain_text() const;

    bool operator==(const PanelValue&) const = default;

  private:
    std::variant<std::monostate, long long, double, QString> value_;
};

// Values by key: "sections", "loss", "loss_lin", "mark", "power", "heat", "length", "breaker",
// "opt_note". A missing key counts as no value.
using PanelMetrics = std::map<QString, PanelValue>;

// Label and value texts of the detail rows under the cards.
using PanelDetails = std::vector<std::pair<QString, QString>>;

} // namespace fervandix::ui

// The result of one segment: metric cards in two columns, the optimisation note and the detail
// rows, in a scroll area. It formats what its owner passes and computes nothing.
//
// Declared outside the project namespace on purpose: the panel's style sheet names it by the
// type selector "ResultPanel", which Qt matches against the full meta-object class name.
class ResultPanel : public QGroupBox {
    Q_OBJECT
  public:
    using PanelValue = fervandix::ui::PanelValue;
    using PanelMetrics = fervandix::ui::PanelMetrics;
    using PanelDetails = fervandix::ui::PanelDetails;

    explicit ResultPanel(QWidget* parent = nullptr);

    // Metric keys of the pipe workspace (eight cards) and of the roof workspace (five cards).
    static const QStringList PIPELINE_KEYS;
    static const QStringList SHORT_KEYS;

    // Card title of a metric key, or the key itself when it has none.
    static QString metric_title(const QString& key);

    // Rebuilds the cards for the pipe (true) or roof set and removes the detail rows.
    void set_pipeline_mode(bool enabled);
    // One card per key, in order, two per row; each card starts at "—". The same keys as
    // before keep their cards.
    void rebuild_metrics(const QStringList& keys);
    // Fills the cards on show and the optimisation note.
    void update_metrics(const PanelMetrics& metrics);
    // Replaces the detail rows; an empty list hides the detail area.
    void populate_details(const PanelDetails& fields);
    // "Результат по участку: " followed by `title`. A title wider than the panel is shown
    // shortened with "…" (the whole title in the tooltip) rather than widen the panel.
    void set_title(const QString& title);
    // The title as set, whole; title() is what is shown.
    QString full_title() const;

    QSize minimumSizeHint() const override;

    static QString _fmt_w(const PanelValue& value);
    static QString _fmt_wpm(const PanelValue& value);
    static QString _fmt_m(const PanelValue& value);
    static QString _fmt_a(const PanelValue& value);

    // Public so that the owning windows and the tests can reach the parts.
    QWidget* scroll_content = nullptr;
    QVBoxLayout* scroll_layout = nullptr;
    QGridLayout* metrics_grid = nullptr;
    std::map<QString, QLabel*> metrics_labels;
    std::map<QString, QWidget*> metrics_cards;
    QLabel* opt_value = nullptr;
    QWidget* details_container = nullptr;
    QVBoxLayout* details_layout = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The title's padding, its indent after the rounded corner and a little air.
    static constexpr int TITLE_MARGIN = 48;

    struct DetailRow {
        QWidget* row;
        QLabel* label;
        QLabel* value;
    };

    void _setup_ui();
    std::pair<QWidget*, QLabel*> _create_metric_card(const QString& title);
    DetailRow _create_detail_row();
    void _clear_details();

    void _fit_title();

    QString _full_title;
    QStringList _metric_keys;
    std::vector<DetailRow> _detail_rows;
};

namespace fervandix::ui {
using ::ResultPanel;
}
