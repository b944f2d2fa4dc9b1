/*
 * Builds the widgets of three form pages and copies values between them and a pipe segment. The
 * constructors create the widgets from the field descriptions and a default segment; SizesPage and
 * ExtraParamsPage also connect handlers through which one widget changes another. load_data() can
 * set those handlers off, so on these two pages the order of its lines matters. get_data() and
 * update_segment() take the widgets as they stand without checking them, so validate() belongs
 * before either. reset() goes through load_data() with the default segment, and the edit flag and
 * index are stored but steer none of the pages' own methods.
 */
#include "ui/pages.h"

#include "config/constants.h"
#include "models/input_fields.h"
#include "ui/fast_tool_button.h"
#include "ui/field_widgets.h"
#include "ui/name_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace fervandix::ui {

namespace {

using models::pipe_field;

// Items keep the order of `items`, and Qt makes the first one current as soon as it is added, so a
// list that is not empty starts with a selection rather than at index -1.
QComboBox* make_combo(std::span<const std::string_view> items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const auto item : items) {
        combo->addItem(qstr(item));
    }
    combo->setMinimumWidth(L_STROKI);
    return combo;
}

// Selects `text` when the list has it; otherwise the selection stays as it is.
void select_text(QComboBox* combo, const QString& text) {
    // findText() matches the whole text and its case by default and gives -1 when nothing fits.
    // When a segment is loaded, a text missing from the list therefore leaves the choice made for
    // the previous segment.
    const int index = combo->findText(text);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    }
}

// The whole part of a stored count as the spin box can show it (nearest bound when outside).
int whole_count(double value, const QSpinBox* spin) {
    // Every comparison with NaN is false, so the negated form catches it here, where a plain `<`
    // would let it through. Both bounds have to be tested before the cast, because converting NaN
    // or a double outside the range of int is undefined.
    if (!(value >= spin->minimum())) { // also NaN
        return spin->minimum();
    }
    if (value >= spin->maximum()) {
        return spin->maximum();
    }
    // The cast cuts towards zero and does not round: 2.7 gives 2.
    return static_cast<int>(value);
}

// Runs a handler body with the interlock guard set, and clears it however the body ends.
class LockScope {
  public:
    // The flag is set for the lifetime of the object and ends as false, not as its former value. A
    // nested scope on the same flag would thus release the outer one early, which is why the
    // handlers test the flag and return before they create a scope.
    explicit LockScope(bool& lock) : lock_(lock) { lock_ = true; }
    ~LockScope() { lock_ = false; }
    // A copy would clear the flag in its own destructor while the first scope was still running.
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

  private:
    bool& lock_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// SizesPage
// ---------------------------------------------------------------------------------------------

SizesPage::SizesPage(QWidget* parent) : QWidget(parent) {
    _setup_ui();
    // Connected only now, so that building the list does not overwrite the start conductivity.
    connect(ins_material, &QComboBox::currentTextChanged, this, &SizesPage::_on_material_changed);
    edit_mode = false;
    editing_index = -1;
}

void SizesPage::_setup_ui() {
    // The default segment supplies the start values of the number fields, so a new page and a
    // reset one take their numbers from the same source.
    const models::Segment start = models::default_segment();
    auto* main = new QVBoxLayout(this);

    QGridLayout* geometry = add_group(this, main, QStringLiteral("Геометрия трубопровода"));
    name = new QLineEdit(this);
    name->setPlaceholderText(QStringLiteral("Напр.: Участок 1 — подача ГВС"));
    name->setMinimumWidth(L_STROKI);
    keep_name_clean(name);
    add_field_row(geometry, 0, QStringLiteral("Наименование:"), name);
    diameter_mm = make_double_spin(pipe_field("diameter_mm"), start.diameter_mm, this);
    add_field_row(geometry, 1, QStringLiteral("Диаметр, мм:"), diameter_mm);
    length_mm = make_double_spin(pipe_field("length_mm"), start.length_mm, this);
    add_field_row(geometry, 2, QStringLiteral("Длина, мм:"), length_mm);
    wall_mm = make_double_spin(pipe_field("wall_mm"), start.wall_mm, this);
    add_field_row(geometry, 3, QStringLiteral("Толщина стенки трубы, мм:"), wall_mm);

    QGridLayout* insulation = add_group(this, main, QStringLiteral("Теплоизоляция"));
    // The choices come from the same field description that the model keeps under this key, so the
    // list is not written out a second time here.
    ins_material = make_combo(pipe_field("ins_material").choices, this);
    add_field_row(insulation, 0, QStringLiteral("Материал:"), ins_material);
    ins_thick_mm = make_double_spin(pipe_field("ins_thick_mm"), start.ins_thick_mm, this);
    add_field_row(insulation, 1, QStringLiteral("Толщина, мм:"), ins_thick_mm);
    ins_lambda = make_double_spin(pipe_field("ins_lambda"), start.ins_lambda, this);
    add_field_row(insulation, 2, QStringLiteral("Коэффициент теплопроводности, Вт/м·°C:"),
                  ins_lambda);

    QGridLayout* method = add_group(this, main, QStringLiteral("Теплопотери"));
    heat_loss_method = new QComboBox(this);
    // Labels and method names are paired by index, so both arrays must have the same order, and
    // there must be a label for each method. The name goes in as item data; load_data() and
    // get_data() use that data, so rewording a label does not change what is stored.
    for (std::size_t i = 0; i < config::HEAT_LOSS_METHODS.size(); ++i) {
        heat_loss_method->addItem(qstr(config::HEAT_LOSS_METHOD_LABELS[i]),
                                  qstr(config::HEAT_LOSS_METHODS[i]));
    }
    heat_loss_method->setMinimumWidth(L_STROKI);
    heat_loss_method->setToolTip(
        QStringLiteral("Упрощённая — теплопроводность слоя изоляции без наружной теплоотдачи.\n"
                       "IEEE 515 / IEC 60079-30-2 — изоляция и наружная теплоотдача (ветер, "
                       "излучение) последовательно;\nрассчитывает и неизолированную трубу "
                       "(толщина 0)."));
    add_field_row(method, 0, QStringLiteral("Методика расчёта теплопотерь:"), heat_loss_method);
    wind_speed = make_double_spin(pipe_field("wind_speed_m_s"), start.wind_speed_m_s, this);
    wind_speed->setToolTip(QStringLiteral("0 — неподвижный воздух (в помещении)"));
    add_field_row(method, 1, QStringLiteral("Скорость ветра, м/с:"), wind_speed);
    cladding = make_combo(pipe_field("cladding").choices, this);
    add_field_row(method, 2, QStringLiteral("Покрытие изоляции:"), cladding);
    // Connected after the list is filled, so adding the items does not run the handler. The direct
    // call below sets the first enabled state instead, and it has to stay after wind_speed and
    // cladding are created because the handler uses both.
    connect(heat_loss_method, &QComboBox::currentIndexChanged, this,
            &SizesPage::_on_method_changed);
    _on_method_changed();

    btn_clear = add_clear_button(this, main);
    chain_tab_order({name, diameter_mm, length_mm, wall_mm, ins_material, ins_thick_mm, ins_lambda,
                     heat_loss_method, wind_speed, cladding, btn_clear});
}

void SizesPage::_on_method_changed() {
    // Decided by the item data, not by the label shown. Disabling leaves the numbers and choices
    // in place: get_data() still reads them, and switching to another method and back loses
    // nothing.
    const bool standard =
        heat_loss_method->currentData().toString() == qstr(config::METHOD_STANDARD);
    wind_speed->setEnabled(standard);
    cladding->setEnabled(standard);
}

void SizesPage::enable_edit_mode(int index) {
    edit_mode = true;
    editing_index = index;
}

void SizesPage::disable_edit_mode() {
    // The index goes back to -1, which no list position can equal, so a leftover index cannot be
    // mistaken for the segment being edited.
    edit_mode = false;
    editing_index = -1;
}

void SizesPage::_on_material_changed(const QString& text) {
    // A material without a catalogue figure ("Другое") keeps whatever the user has.
    if (const auto lambda = config::material_lambda(text.toStdString())) {
        // Replaces whatever the conductivity field holds, a refused text included, since the
        // field's own setValue() drops that text first.
        ins_lambda->setValue(*lambda);
    }
}

// The setValue() calls go through the NumberField type on purpose: it hides the non-virtual Qt
// method and forgets a refused text first. Called through a QDoubleSpinBox pointer with the number
// already held, the field would go on showing the refused text.
void SizesPage::load_data(const models::Segment& segment) {
    name->setText(QString::fromStdString(segment.name));
    diameter_mm->setValue(segment.diameter_mm);
    length_mm->setValue(segment.length_mm);
    wall_mm->setValue(segment.wall_mm);
    // A changed selection runs _on_material_changed() at once, before this call returns, and that
    // may write the catalogue conductivity. Moving this line below the ins_lambda one would lose a
    // conductivity the user had entered by hand.
    select_text(ins_material, QString::fromStdString(segment.ins_material));
    ins_thick_mm->setValue(segment.ins_thick_mm);
    ins_lambda->setValue(segment.ins_lambda);
    const int method = heat_loss_method->findData(QString::fromStdString(segment.heat_loss_method));
    // An unknown method falls back to the first in the list, unlike an unknown material or
    // cladding, which leaves the current choice alone.
    heat_loss_method->setCurrentIndex(method >= 0 ? method : 0);
    wind_speed->setValue(segment.wind_speed_m_s);
    select_text(cladding, QString::fromStdString(segment.cladding));
}

// A field that shows a refused text still returns the number it held before, so the result can
// differ from what is on screen unless validate() has passed.
models::SegmentChanges SizesPage::get_data() const {
    models::SegmentChanges data;
    // Only the blanks at the ends go; a name made of blanks alone is stored as empty.
    data.name = name->text().trimmed().toStdString();
    data.diameter_mm = diameter_mm->value();
    data.length_mm = length_mm->value();
    data.wall_mm = wall_mm->value();
    data.ins_material = ins_material->currentText().toStdString();
    data.ins_thick_mm = ins_thick_mm->value();
    data.ins_lambda = ins_lambda->value();
    data.heat_loss_method = heat_loss_method->currentData().toString().toStdString();
    data.wind_speed_m_s = wind_speed->value();
    data.cladding = cladding->currentText().toStdString();
    return data;
}

void SizesPage::update_segment(models::Segment& segment) const {
    segment = segment.with(get_data());
}

bool SizesPage::validate() const {
    // Refused texts are checked first because the checks after it see only the numbers held. If
    // the diameter holds 57 and the user types "57 мм", value() is still 57 and the size checks
    // could pass on a number that is not the one shown. With a diameter of 57 the wall must be
    // under 28.5.
    return refusals().isEmpty() &&
           models::sizes_ok(length_mm->value(), diameter_mm->value(), wall_mm->value()) &&
           models::wall_fits_pipe(diameter_mm->value(), wall_mm->value());
}

QString SizesPage::refusals() const {
    // The empty string means that nothing was refused, and validate() relies on that.
    return refusals_message(this,
                            QStringLiteral("Проверьте данные на странице 'Размеры и изоляция'"));
}

void SizesPage::reset() {
    // Edit mode and the index are left as they are, so clearing the page during an edit does not
    // end the edit.
    load_data(models::default_segment());
}

QString SizesPage::validation_message() {
    // The two lines under the heading mirror the two model checks in validate(); a condition
    // changed there needs its wording changed here.
    return QStringLiteral("Проверьте данные на странице 'Размеры и изоляция'\n"
                          "Диаметр, длина и толщина стенки должны быть > 0.\n"
                          "Толщина стенки должна быть меньше половины диаметра.");
}

// ---------------------------------------------------------------------------------------------
// TemperaturePage
// ---------------------------------------------------------------------------------------------

TemperaturePage::TemperaturePage(QWidget* parent) : QWidget(parent) {
    _setup_ui();
    edit_mode = false;
    editing_index = -1;
}

void TemperaturePage::_setup_ui() {
    const models::Segment start = models::default_segment();
    auto* main = new QVBoxLayout(this);
    QGridLayout* grid = add_group(this, main, QStringLiteral("Температурные параметры"));
    int row = 0;
    // `row` is captured by reference and moves on with each call, so the order of the calls below
    // is the order of the rows on the page.
    const auto add = [&](const char* key, double value, const QString& label) {
        NumberField* spin = make_double_spin(pipe_field(key), value, this);
        add_field_row(grid, row++, label, spin);
        return spin;
    };
    req_temp_c = add("t_req", start.t_req, QStringLiteral("Требуемая температура продукта, °C:"));
    prod_max_c = add("t_prod_max", start.t_prod_max,
                     QStringLiteral("Максимально допустимая температура продукта, °C:"));
    env_min_c = add("t_env_min", start.t_env_min,
                    QStringLiteral("Минимальная температура окружающей среды, °C:"));
    env_max_c = add("t_env_max", start.t_env_max,
                    QStringLiteral("Максимальная температура окружающей среды, °C:"));
    exposure_max_c = add("t_exposure_max", start.t_exposure_max,
                         QStringLiteral("Максимальная температура воздействия (пропарка), °C:"));
    min_on_c =
        add("t_min_on", start.t_min_on, QStringLiteral("Минимальная температура включения, °C:"));
    btn_clear = add_clear_button(this, main);
    chain_tab_order(
        {req_temp_c, prod_max_c, env_min_c, env_max_c, exposure_max_c, min_on_c, btn_clear});
}

void TemperaturePage::enable_edit_mode(int index) {
    edit_mode = true;
    editing_index = index;
}

void TemperaturePage::disable_edit_mode() {
    edit_mode = false;
    editing_index = -1;
}

// No handler of this page links one field to another, so these lines may stand in any order.
void TemperaturePage::load_data(const models::Segment& segment) {
    req_temp_c->setValue(segment.t_req);
    prod_max_c->setValue(segment.t_prod_max);
    env_min_c->setValue(segment.t_env_min);
    env_max_c->setValue(segment.t_env_max);
    exposure_max_c->setValue(segment.t_exposure_max);
    min_on_c->setValue(segment.t_min_on);
}

models::SegmentChanges TemperaturePage::get_data() const {
    models::SegmentChanges data;
    data.t_req = req_temp_c->value();
    data.t_prod_max = prod_max_c->value();
    data.t_env_min = env_min_c->value();
    data.t_env_max = env_max_c->value();
    data.t_exposure_max = exposure_max_c->value();
    data.t_min_on = min_on_c->value();
    return data;
}

void TemperaturePage::update_segment(models::Segment& segment) const {
    segment = segment.with(get_data());
}

bool TemperaturePage::validate() const {
    // Equal temperatures pass in both pairs: 60 required with 60 permitted is accepted, 61 with 60
    // is not. The exposure and switch-on temperatures are not compared with anything; they fail
    // only by holding a refused text.
    return refusals().isEmpty() &&
           models::product_temperatures_ok(req_temp_c->value(), prod_max_c->value()) &&
           models::ambient_temperatures_ok(env_min_c->value(), env_max_c->value());
}

QString TemperaturePage::refusals() const {
    return refusals_message(this, QStringLiteral("Проверьте температурные параметры:"));
}

void TemperaturePage::reset() {
    load_data(models::default_segment());
}

QString TemperaturePage::validation_message() {
    return QStringLiteral(
        "Проверьте температурные параметры:\n"
        "1. Требуемая температура продукта не должна превышать максимально допустимую\n"
        "2. Минимальная температура окружающей среды должна быть ≤ максимальной");
}

// ---------------------------------------------------------------------------------------------
// ExtraParamsPage
// ---------------------------------------------------------------------------------------------

ExtraParamsPage::ExtraParamsPage(QWidget* parent) : QWidget(parent) {
    _enforce_lock = false;
    // The widgets must exist before _setup_connections() uses them. As the handlers are connected
    // last, the start values do not run the interlock, and both of its fields begin enabled.
    _setup_ui();
    _setup_connections();
    edit_mode = false;
    editing_index = -1;
}

void ExtraParamsPage::_setup_ui() {
    const models::Segment start = models::default_segment();
    auto* main = new QVBoxLayout(this);
    QGridLayout* grid = add_group(this, main, QStringLiteral("Дополнительные параметры"));

    jacket = make_combo(pipe_field("jacket").choices, this);
    add_field_row(grid, 0, QStringLiteral("Оболочка:"), jacket);
    safety_factor = make_double_spin(pipe_field("safety_factor"), start.safety_factor, this);
    add_field_row(grid, 1, QStringLiteral("Коэффициент запаса:"), safety_factor);

    strands_combo = new QComboBox(this);
    const auto& strands = pipe_field("strands");
    // Both bounds are included, so a range of 1 to 3 would give "1", "2" and "3". The items are
    // plain digits because _strands() turns the text back into a number.
    for (int n = int(strands.min); n <= int(strands.max); ++n) {
        strands_combo->addItem(QString::number(n));
    }
    strands_combo->setMinimumWidth(L_STROKI);
    select_text(strands_combo, QString::number(start.strands));
    add_field_row(grid, 2, QStringLiteral("Количество нитей на трубопроводе:"), strands_combo);

    two_strands_one_run_chk = new QCheckBox(QStringLiteral("Да"), this);
    two_strands_one_run_chk->setChecked(start.two_strands_one_run);
    two_strands_one_run_chk->setMinimumWidth(L_STROKI);
    add_field_row(grid, 3, QStringLiteral("2 нити одним проходом:"), two_strands_one_run_chk);

    spiral_k_max = make_double_spin(pipe_field("spiral_k_max"), start.spiral_k_max, this);
    add_field_row(grid, 4, QStringLiteral("Максимальный коэффициент спиральности:"), spiral_k_max);

    // The hint button and the field share one grid cell through this wrapper. Since the wrapper
    // itself is no number field, burial_depth is handed to add_field_row() separately.
    auto* burial_row = new QWidget(this);
    auto* burial_layout = new QHBoxLayout(burial_row);
    burial_layout->setContentsMargins(0, 0, 0, 0);
    burial_info = new FastToolButton(burial_row);
    burial_info->setObjectName(QStringLiteral("infoBtn"));
    burial_info->setText(QStringLiteral("i"));
    burial_info->setFixedSize(24, 24);
    burial_info->setToolTip(
        QStringLiteral("Если участок трубы не уходит под землю, то оставьте 0"));
    burial_depth = make_double_spin(pipe_field("burial_depth_m"), start.burial_depth_m, burial_row);
    burial_layout->addWidget(burial_info);
    burial_layout->addWidget(burial_depth);
    // The stretch takes up the spare width, so the button and the field stay together at the left.
    burial_layout->addStretch();
    add_field_row(grid, 5, QStringLiteral("Глубина прокладки в грунте, м:"), burial_row,
                  burial_depth);

    // Rows are given by hand here and start at 6, since 0 to 5 are taken above. The model keeps
    // counts as reals, so the start value is cut to a whole number.
    const auto count = [&](const char* key, double value, int row, const QString& label) {
        WholeField* spin = make_int_spin(pipe_field(key), int(value), this);
        add_field_row(grid, row, label, spin);
        return spin;
    };
    valves_spin = count("valves", start.valves, 6, QStringLiteral("Задвижки / арматура, шт.:"));
    supports_spin = count("supports", start.supports, 7, QStringLiteral("Опоры, шт.:"));
    flanges_spin = count("flanges", start.flanges, 8, QStringLiteral("Фланцы, шт.:"));
    drains_spin = count("drains", start.drains, 9, QStringLiteral("Спускники, шт.:"));

    btn_clear = add_clear_button(this, main);
    // The hint follows its field, so Tab reaches the field first.
    chain_tab_order({jacket, safety_factor, strands_combo, two_strands_one_run_chk, spiral_k_max,
                     burial_depth, burial_info, valves_spin, supports_spin, flanges_spin,
                     drains_spin, btn_clear});
}

void ExtraParamsPage::_setup_connections() {
    connect(strands_combo, &QComboBox::currentIndexChanged, this,
            &ExtraParamsPage::_on_strands_changed);
    // Number fields have keyboard tracking off, so the handler runs once an entry is finished and
    // not at each keystroke. Half-typed factors therefore do not lock and unlock the strand list.
    connect(spiral_k_max, &QDoubleSpinBox::valueChanged, this,
            &ExtraParamsPage::_on_spiral_changed);
}

void ExtraParamsPage::enable_edit_mode(int index) {
    edit_mode = true;
    editing_index = index;
}

void ExtraParamsPage::disable_edit_mode() {
    edit_mode = false;
    editing_index = -1;
}

int ExtraParamsPage::_strands() const {
    // toInt() gives 0 when nothing is selected, and the interlock then treats the page as having
    // no more than one strand.
    return strands_combo->currentText().toInt();
}

void ExtraParamsPage::_on_strands_changed(int /*index*/) {
    if (_enforce_lock) {
        return;
    }
    LockScope lock(_enforce_lock);
    if (_strands() > 1) {
        // The user cannot get here with a spiral set, because the strand list is locked then;
        // load_data() can, since a disabled list still accepts a selection from code. Going from 1
        // strand with factor 1.3 to 2 strands sets the factor to 1.0, unlocks the list and locks
        // the factor. The tolerance avoids an exact comparison of doubles.
        if (std::abs(spiral_k_max->value() - 1.0) > models::SPIRAL_TOLERANCE) {
            spiral_k_max->setValue(1.0);
            // The spiral handler is held off by the guard; with the factor back at 1.0 the strand
            // list must not stay locked by the spiral it no longer has.
            strands_combo->setEnabled(true);
        }
        spiral_k_max->setEnabled(false);
    } else {
        spiral_k_max->setEnabled(true);
    }
}

void ExtraParamsPage::_on_spiral_changed() {
    if (_enforce_lock) {
        return;
    }
    LockScope lock(_enforce_lock);
    // Mirror of the strands handler. With 2 strands on the page and 1.3 set from code, the list
    // goes to "1", the factor is unlocked and the list is locked. Going back to 1.0 unlocks the
    // list but leaves the strand count at 1, as the earlier count is not remembered.
    if (models::is_spiral(spiral_k_max->value())) {
        if (strands_combo->currentText() != QStringLiteral("1")) {
            select_text(strands_combo, QStringLiteral("1"));
            // The strands handler is held off by the guard; with one strand the spiral factor
            // must stay editable, or both fields would end up locked.
            spiral_k_max->setEnabled(true);
        }
        strands_combo->setEnabled(false);
    } else {
        strands_combo->setEnabled(true);
    }
}

void ExtraParamsPage::load_data(const models::Segment& segment) {
    select_text(jacket, QString::fromStdString(segment.jacket));
    safety_factor->setValue(segment.safety_factor);
    // Strands go in before the spiral factor, and each may run its interlock handler. For a
    // segment with 2 strands and factor 1.3, the first call locks the factor at 1.0, then setting
    // 1.3 brings the strands back to 1 and locks the list: the later line wins. Swapping the two
    // would keep the 2 strands and drop the spiral.
    select_text(strands_combo, QString::number(segment.strands));
    two_strands_one_run_chk->setChecked(segment.two_strands_one_run);
    spiral_k_max->setValue(segment.spiral_k_max);
    burial_depth->setValue(segment.burial_depth_m);
    // Counts are whole on the page; a fractional count of a section keeps its integer part.
    valves_spin->setValue(whole_count(segment.valves, valves_spin));
    supports_spin->setValue(whole_count(segment.supports, supports_spin));
    flanges_spin->setValue(whole_count(segment.flanges, flanges_spin));
    drains_spin->setValue(whole_count(segment.drains, drains_spin));
}

models::SegmentChanges ExtraParamsPage::get_data() const {
    models::SegmentChanges data;
    data.jacket = jacket->currentText().toStdString();
    data.safety_factor = safety_factor->value();
    data.strands = _strands();
    data.two_strands_one_run = two_strands_one_run_chk->isChecked();
    data.spiral_k_max = spiral_k_max->value();
    data.burial_depth_m = burial_depth->value();
    // Whole numbers go back as reals, so a section loaded with 2.5 valves and saved from this page
    // ends up with 2.0.
    data.valves = double(valves_spin->value());
    data.supports = double(supports_spin->value());
    data.flanges = double(flanges_spin->value());
    data.drains = double(drains_spin->value());
    return data;
}

bool ExtraParamsPage::validate() const {
    return refusals().isEmpty();
}

QString ExtraParamsPage::refusals() const {
    return refusals_message(this, QStringLiteral("Проверьте дополнительные параметры:"));
}

void ExtraParamsPage::reset() {
    load_data(models::default_segment());
    // Must follow load_data(), whose handlers may lock either field. They also run only when a
    // value really changes, so the enabled state cannot be left to them.
    strands_combo->setEnabled(true);
    spiral_k_max->setEnabled(true);
}

void ExtraParamsPage::update_segment(models::Segment& segment) const {
    // The other pages' values stay as they are in `segment`, and nothing is checked here, so the
    // caller has to run validate() first.
    segment = segment.with(get_data());
}

} // namespace fervandix::ui
