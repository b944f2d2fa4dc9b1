/*
 * Lays the form out as a grid of label and field rows, shows the rows that belong to the chosen
 * segment type, and copies values between the widgets and a RoofSegment in both directions. The
 * constructor builds the widgets first, then connects the signals, then applies the roof type by
 * hand. get_data() and shown() read the same widgets, but the first drops what the other type's
 * rows hold while the second keeps it for a later load_data(). validate() looks at refused texts
 * before it applies the rule of the current type.
 */
#include "ui/roof_sizes_page.h"

#include "models/input_fields.h"
#include "ui/fast_tool_button.h"
#include "ui/field_widgets.h"
#include "ui/name_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

namespace fervandix::ui {

// Two constants hold the same width, and changing just one of them stops the build.
static_assert(RoofSizesPage::L_stroki == L_STROKI);

namespace {

using models::roof_field;

// Qt does not wrap a plain-text tooltip, so the line break is written into the text.
const QString TEMP_HINT =
    QStringLiteral("Этот параметр обозначает минимальную температуру включения \n"
                   " электрообогрева — для кровли, как правило, принимают -5 °С");

} // namespace

RoofSizesPage::RoofSizesPage(QWidget* parent) : QWidget(parent) {
    _setup_ui();
    connect(segment_type, &QComboBox::currentIndexChanged, this, &RoofSizesPage::on_type_changed);
    connect(btn_clear, &QPushButton::clicked, this, &RoofSizesPage::clear);
    // The combo box took its first item as current while it was being filled, before the
    // connection above existed, so no signal arrives to hide the drainage rows. This direct call
    // does it.
    on_type_changed(TYPE_ROOF);
}

void RoofSizesPage::_setup_ui() {
    auto* main = new QVBoxLayout(this);
    QGridLayout* grid = add_group(this, main, QStringLiteral("Параметры участка"));

    name = new QLineEdit(this);
    name->setPlaceholderText(QStringLiteral("Введите наименование участка"));
    name->setMinimumWidth(L_stroki);
    keep_name_clean(name);
    add_field_row(grid, 0, QStringLiteral("Наименование:"), name);

    segment_type = new QComboBox(this);
    // The order of the items is the meaning of the index: it must match TYPE_ROOF (0) and
    // TYPE_DRAINAGE (1), which is_drainage() and on_type_changed() compare against.
    segment_type->addItems({QStringLiteral("1 - Кровля"), QStringLiteral("2 - Водосток и желоба")});
    segment_type->setMinimumWidth(L_stroki);
    add_field_row(grid, 1, QStringLiteral("Выберите тип участка (кровля/водосток/желоб):"),
                  segment_type);

    temp = make_double_spin(roof_field("temp"), models::ROOF_START_TEMP, this);
    add_field_row(grid, 2, QStringLiteral("Верхняя граница обогрева, °C:"), temp);

    // The hint button and the spin box share one cell of the grid, so both sit in a container. The
    // spin box is also passed to add_field_row() by itself, because the widget placed in the row
    // is the container and not the field.
    auto* lower_row = new QWidget(this);
    auto* lower_layout = new QHBoxLayout(lower_row);
    lower_layout->setContentsMargins(0, 0, 0, 0);
    temp_hint_btn = new FastToolButton(lower_row);
    temp_hint_btn->setObjectName(QStringLiteral("infoBtn"));
    temp_hint_btn->setText(QStringLiteral("i"));
    temp_hint_btn->setFixedSize(24, 24);
    temp_hint_btn->setAutoRaise(true);
    temp_hint_btn->setCheckable(false);
    temp_hint_btn->setToolTip(TEMP_HINT);
    temp_lower =
        make_double_spin(roof_field("temp_lower"), models::ROOF_START_TEMP_LOWER, lower_row);
    lower_layout->addWidget(temp_hint_btn);
    lower_layout->addWidget(temp_lower);
    lower_layout->addStretch();
    add_field_row(grid, 3, QStringLiteral("Нижняя граница обогрева, °C:"), lower_row, temp_lower);

    // Builds one numeric row and gives back both halves: the field as the result and its label
    // through the reference. on_type_changed() needs the label too, or it would stay on screen
    // after its field is hidden.
    const auto spin = [&](const char* key, double start, int row, const QString& label,
                          QLabel*& label_widget) {
        NumberField* field = make_double_spin(roof_field(key), start, this);
        label_widget = add_field_row(grid, row, label, field);
        return field;
    };
    length_mm = spin("length_mm", models::ROOF_START_LENGTH_MM, 4,
                     QStringLiteral("Длина участка, мм:"), lbl_length);
    width_mm = spin("width_mm", models::ROOF_START_WIDTH_MM, 5,
                    QStringLiteral("Ширина обогреваемой части, мм:"), lbl_width);
    downpipe_diameter = spin("downpipe_diameter_mm", models::ROOF_START_DOWNPIPE_DIAMETER_MM, 6,
                             QStringLiteral("Диаметр водостока (труба), мм:"), lbl_downpipe_diam);
    downpipe_length = spin("downpipe_length_mm", models::ROOF_START_DOWNPIPE_LENGTH_MM, 7,
                           QStringLiteral("Длина водостока, мм:"), lbl_downpipe_len);
    gutter_diameter = spin("gutter_diameter_mm", models::ROOF_START_GUTTER_DIAMETER_MM, 8,
                           QStringLiteral("Диаметр желоба, мм:"), lbl_gutter_diam);
    gutter_length = spin("gutter_length_mm", models::ROOF_START_GUTTER_LENGTH_MM, 9,
                         QStringLiteral("Длина желоба, мм:"), lbl_gutter_len);

    // The count is a whole number and a different field class, so it cannot go through the helper
    // above.
    downpipe_count =
        make_int_spin(roof_field("downpipe_count"), models::ROOF_START_DOWNPIPE_COUNT, this);
    lbl_downpipe_count =
        add_field_row(grid, 10, QStringLiteral("Количество водостоков, шт:"), downpipe_count);

    with_return_chk = new QCheckBox(QStringLiteral("С возвратом (2 нитки)"), this);
    with_return_chk->setChecked(models::ROOF_START_TWO_THREADS);
    with_return_chk->setMinimumWidth(L_stroki);
    // The check box carries its own text, so the label is empty; it is still kept, to be shown and
    // hidden with the row.
    lbl_with_return = add_field_row(grid, 11, QString(), with_return_chk);

    btn_clear = add_clear_button(this, main);
    // Tab order runs down the rows. Qt skips hidden widgets when moving the focus, so one chain
    // serves both types.
    chain_tab_order({name, segment_type, temp, temp_hint_btn, temp_lower, length_mm, width_mm,
                     downpipe_diameter, downpipe_length, gutter_diameter, gutter_length,
                     downpipe_count, with_return_chk, btn_clear});
}

bool RoofSizesPage::is_drainage() const {
    return segment_type->currentIndex() == TYPE_DRAINAGE;
}

// Labels and fields are switched one by one, since QGridLayout cannot hide a row as a whole. A new
// row that belongs to one type has to join that type's list here, or it shows for both. The name
// and the two temperatures are in neither list because both types use them.
void RoofSizesPage::on_type_changed(int index) {
    const bool roof = index == TYPE_ROOF;
    const bool drainage = index == TYPE_DRAINAGE;
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_length, length_mm, lbl_width, width_mm}) {
        w->setVisible(roof);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             lbl_downpipe_diam, downpipe_diameter, lbl_downpipe_len, downpipe_length,
             lbl_gutter_diam, gutter_diameter, lbl_gutter_len, gutter_length, lbl_downpipe_count,
             downpipe_count, lbl_with_return, with_return_chk}) {
        w->setVisible(drainage);
    }
}

// Hidden rows still hold numbers, so each field of the record is chosen by type. With 5000 left in
// the roof length and the switch on drainage, length_mm comes out as 0 and the downpipe and gutter
// values are taken from their fields; with the switch on roof it is the other way round.
models::RoofSegment RoofSizesPage::get_data() const {
    const bool drainage = is_drainage();
    models::RoofSegment data;
    data.name = name->text().trimmed().toStdString();
    data.gutter = drainage;
    data.temp = temp->value();
    data.temp_lower = temp_lower->value();
    data.length_mm = drainage ? 0.0 : length_mm->value();
    data.width_mm = drainage ? 0.0 : width_mm->value();
    data.downpipe_diameter_mm = drainage ? downpipe_diameter->value() : 0.0;
    data.downpipe_length_mm = drainage ? downpipe_length->value() : 0.0;
    data.gutter_diameter_mm = drainage ? gutter_diameter->value() : 0.0;
    data.gutter_length_mm = drainage ? gutter_length->value() : 0.0;
    // The box may still be ticked from an earlier drainage entry, so a roof needs the type test to
    // come out false.
    data.two_threads = drainage && with_return_chk->isChecked();
    data.downpipe_count = drainage ? downpipe_count->value() : 0;
    data.heat_loss_per_m = models::ROOF_HEAT_LOSS_PER_M;
    return data;
}

// Unlike get_data(), this leaves heat_loss_per_m at the record's default, as no widget shows it.
// The result is meant for refilling the page.
models::RoofSegment RoofSizesPage::shown() const {
    models::RoofSegment form;
    form.name = name->text().toStdString();
    form.gutter = is_drainage();
    form.temp = temp->value();
    form.temp_lower = temp_lower->value();
    form.length_mm = length_mm->value();
    form.width_mm = width_mm->value();
    form.downpipe_diameter_mm = downpipe_diameter->value();
    form.downpipe_length_mm = downpipe_length->value();
    form.gutter_diameter_mm = gutter_diameter->value();
    form.gutter_length_mm = gutter_length->value();
    form.two_threads = with_return_chk->isChecked();
    form.downpipe_count = downpipe_count->value();
    return form;
}

QString RoofSizesPage::validation_message() {
    return QStringLiteral("Проверьте введенные данные");
}

QString RoofSizesPage::refusals() const {
    return refusals_message(this, validation_message());
}

bool RoofSizesPage::validate() const {
    // Refused texts come first, so the rules below judge only numbers whose shown fields accept
    // what is typed in them.
    if (!refusals().isEmpty()) {
        return false;
    }
    if (is_drainage()) {
        return models::drainage_run_ok(downpipe_count->value(), downpipe_length->value(),
                                       gutter_length->value());
    }
    // The length alone decides for a roof; the width has no rule here beyond what its field
    // accepts.
    return length_mm->value() > 0.0;
}

// Resets the rows of both types, the hidden ones included, so switching the type afterwards also
// shows start values.
void RoofSizesPage::clear() {
    const int type = segment_type->currentIndex();
    name->clear();
    temp->setValue(models::ROOF_START_TEMP);
    temp_lower->setValue(models::ROOF_START_TEMP_LOWER);
    length_mm->setValue(models::ROOF_START_LENGTH_MM);
    width_mm->setValue(models::ROOF_START_WIDTH_MM);
    downpipe_diameter->setValue(models::ROOF_START_DOWNPIPE_DIAMETER_MM);
    downpipe_length->setValue(models::ROOF_START_DOWNPIPE_LENGTH_MM);
    gutter_diameter->setValue(models::ROOF_START_GUTTER_DIAMETER_MM);
    gutter_length->setValue(models::ROOF_START_GUTTER_LENGTH_MM);
    with_return_chk->setChecked(models::ROOF_START_TWO_THREADS);
    downpipe_count->setValue(models::ROOF_START_DOWNPIPE_COUNT);
    segment_type->setCurrentIndex(type);
}

// Overwrites every row, hidden ones too. A record from get_data() therefore loses what the other
// type's rows held, while one from shown() brings it back.
void RoofSizesPage::load_data(const models::RoofSegment& segment) {
    name->setText(QString::fromStdString(segment.name));
    // A change of index runs on_type_changed() through the signal. When the type is already the
    // right one no signal comes, and the visible rows are already correct.
    segment_type->setCurrentIndex(segment.gutter ? TYPE_DRAINAGE : TYPE_ROOF);
    // The spin boxes clamp to their ranges, so the other type's zeros show as the lower bounds.
    temp->setValue(segment.temp);
    temp_lower->setValue(segment.temp_lower);
    length_mm->setValue(segment.length_mm);
    width_mm->setValue(segment.width_mm);
    downpipe_diameter->setValue(segment.downpipe_diameter_mm);
    downpipe_length->setValue(segment.downpipe_length_mm);
    gutter_diameter->setValue(segment.gutter_diameter_mm);
    gutter_length->setValue(segment.gutter_length_mm);
    downpipe_count->setValue(segment.downpipe_count);
    with_return_chk->setChecked(segment.two_threads);
}

} // namespace fervandix::ui
