/*
 * Looks up the fixed catalogue tables of the header, converts cable marks between project and
 * distribution form, and holds the two Qt style sheet texts. The lookups are linear scans with
 * exact string comparison that report a miss as nullptr or an empty optional. Mark conversion
 * chains them: format_cable_mark goes through family_mark and distribution_power, and get_limits
 * uses its short form as the key of len_min_row before interpolating with st_curr. Nothing here
 * keeps mutable state, so calls may come in any order. The style sheets get external linkage from
 * the extern declarations in the included header.
 */
#include "config/constants.h"

#include "utils/text_utils.h"

#include <algorithm>
#include <stdexcept>

namespace fervandix::config {

// The result points into FAMILIES itself, which forced_exposure_chain and family_curves depend on:
// both turn the pointer into an index by subtracting FAMILIES.data(). A pointer to a copied Family
// would give them a meaningless index.
const Family* find_family(std::string_view code) {
    // Iterating by reference matters, because the address of a by-value loop variable would dangle
    // after the return.
    for (const auto& family : FAMILIES) {
        if (family.code == code) {
            return &family;
        }
    }
    return nullptr;
}

// The returned view refers to a string literal in the catalogue, so it stays valid for the whole
// run.
std::optional<std::string_view> family_mark(std::string_view code) {
    if (const Family* family = find_family(code)) {
        return family->mark_ru;
    }
    return std::nullopt;
}

// Both code and power must match, since families offer different powers: KRL with 5 gives 17,
// while KRM with 5 gives nothing because that family starts at 10.
std::optional<int> distribution_power(std::string_view code, int project_power) {
    for (const auto& entry : map_power) {
        if (entry.code == code && entry.project == project_power) {
            return entry.distribution;
        }
    }
    return std::nullopt;
}

// No trimming, case folding or dropping of zeros happens here, so "010KRL" finds nothing although
// format_cable_mark accepts it.
const PowerCurve* find_power_curve(std::string_view mark) {
    for (const auto& curve : POWER_CURVES) {
        if (curve.mark == mark) {
            return &curve;
        }
    }
    return nullptr;
}

// Keyed by project mark such as "10KRL", unlike len_min_row, which expects the distribution form
// "33ТЛКЛ".
std::optional<double> start_current_per_m(std::string_view mark) {
    for (const auto& entry : START_CURRENT_PER_M) {
        if (entry.mark == mark) {
            return entry.amp_per_m;
        }
    }
    return std::nullopt;
}

// Hands back a copy of the four lengths. A mark with a jacket suffix, such as "33ТЛКЛ2-ВТ", does
// not match; the key must be the short form.
std::optional<LengthRow> len_min_row(std::string_view mark) {
    for (const auto& entry : len_min) {
        if (entry.mark == mark) {
            return entry.lengths;
        }
    }
    return std::nullopt;
}

std::string_view heat_loss_method_label(std::string_view method) {
    // The indices rely on the label order, simplified first and standard second; reordering
    // HEAT_LOSS_METHOD_LABELS means changing them too.
    return method == METHOD_STANDARD ? HEAT_LOSS_METHOD_LABELS[1] : HEAT_LOSS_METHOD_LABELS[0];
}

double cladding_emissivity(std::string_view cladding) {
    double highest = 0.0;
    for (const auto& entry : CLADDINGS) {
        if (entry.name == cladding) {
            return entry.emissivity;
        }
        // The running maximum spares a second pass for an unknown name: over 0.3, 0.1, 0.9, 0.9 it
        // ends at 0.9. A match returns earlier, so a partial maximum never gets out.
        highest = std::max(highest, entry.emissivity);
    }
    return highest;
}

// Returns a pointer into the static table. The comparison is case-sensitive, so the lower-case
// spellings of ALLOWED_MATERIALS do not match here.
const ConductivityCurve* conductivity_curve(std::string_view material) {
    for (const auto& curve : CONDUCTIVITY_CURVES) {
        if (curve.material == material) {
            return &curve;
        }
    }
    return nullptr;
}

// An empty result differs from a conductivity of zero: it says the material has no value to offer,
// as with "Другое".
std::optional<double> material_lambda(std::string_view material) {
    for (const auto& entry : MATERIAL_LAMBDA) {
        if (entry.material == material) {
            return entry.lambda;
        }
    }
    return std::nullopt;
}

namespace {

// A plain range check ignores the locale and accepts the negative char values that UTF-8 Cyrillic
// bytes can have, for which std::isdigit is undefined.
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Compares bytes, and substr clamps to the length of s, so a text shorter than the prefix simply
// fails to match. An empty prefix matches everything.
bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

// Splits the normalised mark into digits and series code, translates each part, then adds the
// jacket suffix. For "15KRN" with "Термопласт": digits 15, code KRN, power 50, mark ТЛКН, result
// "50ТЛКН2-ВР".
std::string format_cable_mark(std::string_view base_mark, std::string_view jacket) {
    if (base_mark.empty() || base_mark == "err") {
        return "—";
    }
    // Normalisation serves recognition only; the early exits below return base_mark itself, with
    // its original case and spaces.
    const std::string key = text::to_upper(text::trim(base_mark));

    // A project mark is a power figure followed by one of the five series codes.
    std::size_t digits = 0;
    while (digits < key.size() && is_ascii_digit(key[digits])) {
        ++digits;
    }
    // The length is counted in bytes. A distribution mark such as "33ТЛКЛ" has eight bytes after
    // its digits, two per Cyrillic letter, so it leaves here unchanged.
    if (digits == 0 || key.size() - digits != 3) {
        return std::string(base_mark);
    }
    // A view into key, which must therefore stay alive and unmodified until the end of the
    // function.
    const std::string_view code = std::string_view(key).substr(digits);
    const auto fam_mark = family_mark(code);
    if (!fam_mark) {
        return std::string(base_mark);
    }

    // The power figure as an integer: leading zeros dropped ("010KRL" is 10KRL).
    std::string_view figure = std::string_view(key).substr(0, digits);
    // The size check keeps the last digit, so "000" becomes "0" and the figure is never empty.
    while (figure.size() > 1 && figure.front() == '0') {
        figure.remove_prefix(1);
    }
    std::optional<int> new_power;
    // Four digits keep the sum at 9999 or below, so the int cannot overflow. A longer figure
    // leaves new_power empty and takes the same path as a power the table lacks.
    if (figure.size() <= 4) {
        int power = 0;
        for (char c : figure) {
            power = power * 10 + (c - '0');
        }
        new_power = distribution_power(code, power);
    }
    // A known series with an unlisted power keeps its own figure and gets no jacket suffix: "7KRL"
    // becomes "7ТЛКЛ" whatever the jacket.
    if (!new_power) {
        return std::string(figure) + std::string(*fam_mark);
    }

    const std::string jacket_key = text::trim_lower(jacket);
    std::string_view suffix = "ВР";
    // Only KRL and KRM can get "ВТ". The other series keep "ВР" even with a thermoplastic jacket,
    // as does any jacket text not recognised here, including an empty one.
    if ((code == "KRL" || code == "KRM") && starts_with(jacket_key, "термопласт")) {
        suffix = "ВТ";
    }
    std::string result = std::to_string(*new_power) + std::string(*fam_mark);
    // The short form has to end before the suffix is added, because the len_min keys consist of
    // power and family mark alone.
    if (starts_with(jacket_key, "0")) {
        return result;
    }
    result += "2-";
    result += suffix;
    return result;
}

// The 30 is the span from −20 to +10 °C. With 45 and 65 at −5 °C: 20 / 30 × 15 + 45 = 55. Nothing
// is clamped, so at −50 °C the same pair gives 25.
double st_curr(double minl, double maxl, double temp) {
    return (maxl - minl) / 30.0 * (temp + 20.0) + minl;
}

// Brings either form of mark to the table key, then interpolates both limits separately. For
// "10KRL" at −5 °C the key is "33ТЛКЛ" with row 45, 65, 90, 110, giving 55 and 100.
Limits get_limits(std::string_view mark, double temp) {
    // The Latin k starts every series code; the Cyrillic к of the family marks does not count.
    const std::string lowered = text::to_lower(mark);
    // Jacket "0" requests the short form. A mark without a Latin k is used exactly as passed, so
    // surrounding spaces or a jacket suffix make the lookup fail.
    const std::string key =
        lowered.find('k') != std::string::npos ? format_cable_mark(mark, "0") : std::string(mark);
    const auto row = len_min_row(key);
    // Also reached for an empty mark and for a known series with an unlisted power: "7KRL" turns
    // into "7ТЛКЛ", which has no row. The message quotes the mark as passed, not the converted
    // key.
    if (!row) {
        throw std::out_of_range("no circuit-length row for cable mark \"" + std::string(mark) +
                                "\"");
    }
    // The names bind by reference to the row inside the optional, so row has to outlive their use
    // in the return.
    const auto& [a, b, c, d] = *row;
    return Limits{st_curr(a, b, temp), st_curr(c, d, temp)};
}

// Light theme, accent #880412.
constexpr std::string_view APP_STYLESHEET = R"QSS(
QMainWindow, QDialog, QWidget {
    background-color: #FFFFFF;
    color: #1A1A1A;
    font-family: "Segoe UI", "Arial", sans-serif;
    font-size: 13px;
}
QGroupBox {
    font-weight: 700;
    font-size: 14px;
    color: #880412;
    border: 2px solid #E0E0E0;
    border-radius: 9px;
    margin-top: 12px;
    padding: 14px 10px 10px 10px;
    background-color: #FDFDFD;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    padding: 0 9px;
    color: #880412;
    background-color: #FFFFFF;
}
QLabel {
    font-size: 13px;
    color: #2C3E50;
    padding: 1px 0;
}
QLineEdit, QDoubleSpinBox, QSpinBox, QComboBox {
    max-width: 480px;
    min-height: 24px;
    padding: 2px 7px;
    border: 2px solid #D5D8DC;
    border-radius: 5px;
    background-color: #FFFFFF;
    color: #1A1A1A;
    font-size: 13px;
    selection-background-color: #E8D0D4;
    selection-color: #1A1A1A;
}
QLineEdit:focus, QDoubleSpinBox:focus, QSpinBox:focus, QComboBox:focus {
    border-color: #880412;
}
QDoubleSpinBox[refused="true"], QSpinBox[refused="true"],
QDoubleSpinBox[refused="true"] QLineEdit, QSpinBox[refused="true"] QLineEdit {
    border-color: #D32F2F;
    background-color: #FDECEA;
}
QLineEdit:disabled, QDoubleSpinBox:disabled, QSpinBox:disabled, QComboBox:disabled {
    background-color: #F5F5F5;
    border-color: #D8D8D8;
    color: #B0B0B0;
}
QAbstractSpinBox::up-button {
    subcontrol-origin: border;
    subcontrol-position: top right;
    width: 20px;
    border-left: 1px solid #D5D8DC;
    border-bottom: 1px solid #D5D8DC;
    border-top-right-radius: 5px;
    background-color: #F5F5F5;
}
QAbstractSpinBox::down-button {
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    width: 20px;
    border-left: 1px solid #D5D8DC;
    border-bottom-right-radius: 5px;
    background-color: #F5F5F5;
}
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {
    background-color: #FAF0F2;
}
QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed {
    background-color: #E8D0D4;
}
QAbstractSpinBox::up-arrow {
    image: url(:/assets/arrow-up.png);
    width: 12px;
    height: 12px;
}
QAbstractSpinBox::down-arrow {
    image: url(:/assets/arrow-down.png);
    width: 12px;
    height: 12px;
}
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: top right;
    width: 22px;
    border-left: 1px solid #D5D8DC;
    border-top-right-radius: 5px;
    border-bottom-right-radius: 5px;
    background-color: #F5F5F5;
}
QComboBox::drop-down:hover {
    background-color: #FAF0F2;
}
QComboBox::drop-down:pressed {
    background-color: #E8D0D4;
}
QComboBox QAbstractItemView {
    background-color: #FFFFFF;
    border: 1px solid #D5D8DC;
    selection-background-color: #880412;
    selection-color: #FFFFFF;
    font-size: 13px;
}
QComboBox::down-arrow {
    image: url(:/assets/arrow-down.png);
    width: 14px;
    height: 14px;
}
QPushButton {
    padding: 7px 15px;
    font-weight: 700;
    font-size: 13px;
    color: #880412;
    background-color: #FFFFFF;
    border: 2px solid #D0C0C0;
    border-radius: 7px;
    min-height: 18px;
}
QPushButton:hover {
    border-color: #880412;
    background-color: #FFFAFA;
}
QPushButton:pressed {
    border-color: #880412;
    color: #FFFFFF;
    background-color: #880412;
}
QPushButton:disabled {
    background-color: #F5F5F5;
    border-color: #D8D8D8;
    color: #B0B0B0;
}
QPushButton[tab="true"] {
    border: 2px solid #880412;
    border-radius: 7px;
    padding: 7px 16px;
    background-color: #FFFFFF;
    color: #880412;
    font-weight: 700;
    font-size: 13px;
}
QPushButton[tab="true"]:checked {
    background-color: #880412;
    color: #FFFFFF;
}
QPushButton[tab="true"]:hover {
    background-color: #F2D0D4;
}
QPushButton[tab="true"]:checked:hover {
    background-color: #A90517;
}
QPushButton[tab="true"]:disabled {
    border-color: #BDC3C7;
    color: #BDC3C7;
    background-color: #F5F5F5;
}
QTableView {
    background-color: #FFFFFF;
    alternate-background-color: #F7F3F4;
    gridline-color: #E0D5D7;
    border: 1px solid #D5C9CB;
    border-radius: 5px;
    font-size: 12px;
    selection-background-color: #fbefef;
    selection-color: #1A1A1A;
}
QHeaderView::section {
    background-color: #FFFFFF;
    color: #880412;
    font-weight: 700;
    font-size: 12px;
    padding: 5px 3px;
    border: none;
    border-right: 1px solid #E0D5D7;
    border-bottom: 2px solid #880412;
}
QHeaderView::section:hover {
    background-color: #FAF0F2;
}
QScrollBar:vertical {
    border: none;
    background: #F5F5F5;
    width: 9px;
    border-radius: 4px;
}
QScrollBar:horizontal {
    border: none;
    background: #F5F5F5;
    height: 9px;
    border-radius: 4px;
}
QScrollBar::handle:vertical {
    background: #880412;
    min-height: 25px;
    border-radius: 4px;
}
QScrollBar::handle:horizontal {
    background: #880412;
    min-width: 25px;
    border-radius: 4px;
}
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover {
    background: #A90517;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical,
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {
    border: none;
    width: 0px;
    height: 0px;
}
QSplitter::handle {
    background-color: #E0E0E0;
    height: 2px;
}
QCheckBox {
    font-size: 13px;
    color: #2C3E50;
    spacing: 7px;
}
QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 2px solid #880412;
    border-radius: 3px;
    background-color: #FFFFFF;
}
QCheckBox::indicator:checked {
    image: url(:/assets/check-mark.png);
}
QToolTip {
    background-color: #F9F7F8;
    color: #1A1A1A;
    border: 1px solid #D5C9CB;
    border-radius: 4px;
    padding: 4px 7px;
    font-size: 12px;
}
QToolButton#collapseBtn {
    font-weight: 700;
    font-size: 13px;
    border: none;
    padding: 8px 0;
    text-align: left;
    color: #880412;
    background: transparent;
}
QToolButton#collapseBtn:hover {
    color: #A90517;
}
QToolButton#infoBtn {
    border: 2px solid #880412;
    border-radius: 11px;
    min-width: 22px;
    max-width: 22px;
    min-height: 22px;
    max-height: 22px;
    font-weight: 700;
    font-size: 12px;
    padding: 0;
    color: #880412;
    background-color: #FFFFFF;
}
QToolButton#infoBtn:hover {
    background-color: #F2D0D4;
}
QGroupBox#resultPanel {
    background-color: #FDFDFD;
    border: 2px solid #E0D5D7;
    border-radius: 11px;
    padding: 17px 13px 13px 13px;
    margin-top: 12px;
}
QGroupBox#resultPanel::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    padding: 0 12px;
    color: #880412;
    font-weight: 700;
    font-size: 15px;
    background-color: #FDFDFD;
}
QLabel.metricTitle {
    font-size: 13px;
    font-weight: 500;
    color: #7F8C8D;
    padding: 3px 0;
}
QLabel.metricValue {
    font-size: 14px;
    font-weight: 700;
    color: #1A1A1A;
    padding: 3px 0;
}
QFrame#line {
    color: #E0E0E0;
    background-color: #E0E0E0;
    min-height: 1px;
    max-height: 1px;
}
QListWidget {
    background-color: #FFFFFF;
    border: 2px solid #D5C9CB;
    border-radius: 7px;
    padding: 3px;
    font-size: 13px;
    outline: none;
}
QListWidget::item {
    padding: 6px 10px;
    border-radius: 4px;
}
QListWidget::item:selected {
    background-color: #FBEFEF;
    color: #1A1A1A;
}
QListWidget::item:hover {
    background-color: #FAF0F2;
}
QScrollArea {
    border: none;
    background: transparent;
}
QMessageBox QPushButton {
    padding: 5px 5px;
    font-weight: 700;
    font-size: 12px;
    color: #000000;
    background-color: #FFFFFF;
    border: 1px solid #000000;
    border-radius: 3px;
    min-width: 40px;
}
QMessageBox QPushButton:hover {
    background-color: #E8F0FE;
}
QMessageBox QPushButton:pressed {
    background-color: #C4D9F7;
}
)QSS";

// The start-up dialogs: solid accent buttons with white text.
constexpr std::string_view DIALOG_STYLESHEET = R"QSS(
QDialog {
    background-color: #FFFFFF;
}
QPushButton {
    padding: 10px 24px;
    font-weight: 700;
    font-size: 15px;
    color: #FFFFFF;
    background-color: #880412;
    border: none;
    border-radius: 8px;
}
QPushButton:hover {
    background-color: #A90517;
}
QPushButton:pressed {
    background-color: #6B030E;
}
QPushButton:disabled {
    color: #F5F5F5;
    background-color: #C8BFC0;
}
)QSS";

} // namespace fervandix::config
