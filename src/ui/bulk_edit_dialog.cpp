/*
 * Lets the user give several selected pipe or roof segments the same new values in one go. A table
 * of keys and labels for the kind of list drives _build, which makes a tick, an editor and a
 * closure that reads the editor for each entry; the constructor then lays them out in group boxes
 * in the same order. Changing an editor sets its tick, and each tick or edit recalculates a
 * preview of the rows that would change and the rows refused. The model stays untouched until
 * apply repeats that calculation and hands the accepted rows to ProjectModel::replace as a single
 * change.
 */
#include "ui/bulk_edit_dialog.h"

#include "config/constants.h"
#include "ui/field_widgets.h"
#include "ui/window_placement.h"
#include "utils/text_utils.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace fervandix::ui {

namespace {
// Upper limit in pixels for the minimum width of the combo boxes and spin boxes in this dialog.
constexpr int FIELD_WIDTH = 280;
}

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Puts the number before whichever of the three word forms text::plural picks for it, so every
// count in the dialog reads as a Russian phrase.
QString count_of(std::size_t n, std::string_view one, std::string_view few, std::string_view many) {
    return QString::number(n) + u' ' +
           qstr(text::plural(static_cast<long long>(n), one, few, many));
}

// The fields as the input pages group and label them, in the pages' order.
struct Shown {
    // The key links an entry to its models::InputField, and the group and label are what the user
    // reads. The position matters too: _build appends one Field per entry, and the constructor
    // pairs _fields[i] with entry i to find its group.
    std::string_view key;
    const char* group;
    const char* label;
};

// Entries of one group must stay next to each other, because a new box starts whenever the group
// text differs from that of the entry before. A group split in two places would show up as two
// boxes with the same title.
constexpr Shown PIPE_SHOWN[] = {
    {"diameter_mm", "Геометрия трубопровода", "Диаметр, мм"},
    {"length_mm", "Геометрия трубопровода", "Длина, мм"},
    {"wall_mm", "Геометрия трубопровода", "Толщина стенки трубы, мм"},
    {"ins_material", "Теплоизоляция", "Материал"},
    {"ins_thick_mm", "Теплоизоляция", "Толщина, мм"},
    {"ins_lambda", "Теплоизоляция", "Коэффициент теплопроводности, Вт/м·°C"},
    {"heat_loss_method", "Теплопотери", "Методика расчёта теплопотерь"},
    {"wind_speed_m_s", "Теплопотери", "Скорость ветра, м/с"},
    {"cladding", "Теплопотери", "Покрытие изоляции"},
    {"t_req", "Температурные параметры", "Требуемая температура продукта, °C"},
    {"t_prod_max", "Температурные параметры", "Максимально допустимая температура продукта, °C"},
    {"t_env_min", "Температурные параметры", "Минимальная температура окружающей среды, °C"},
    {"t_env_max", "Температурные параметры", "Максимальная температура окружающей среды, °C"},
    {"t_exposure_max", "Температурные параметры",
     "Максимальная температура воздействия (пропарка), °C"},
    {"t_min_on", "Температурные параметры", "Минимальная температура включения, °C"},
    {"jacket", "Дополнительные параметры", "Оболочка"},
    {"safety_factor", "Дополнительные параметры", "Коэффициент запаса"},
    {"strands", "Дополнительные параметры", "Количество нитей на трубопроводе"},
    {"two_strands_one_run", "Дополнительные параметры", "2 нити одним проходом"},
    {"spiral_k_max", "Дополнительные параметры", "Максимальный коэффициент спиральности"},
    {"burial_depth_m", "Дополнительные параметры", "Глубина прокладки в грунте, м"},
    {"valves", "Дополнительные параметры", "Задвижки / арматура, шт."},
    {"supports", "Дополнительные параметры", "Опоры, шт."},
    {"flanges", "Дополнительные параметры", "Фланцы, шт."},
    {"drains", "Дополнительные параметры", "Спускники, шт."},
};

// The type of a roof segment is not changed here: it decides which fields the segment has.
constexpr Shown ROOF_SHOWN[] = {
    {"temp", "Параметры участка", "Верхняя граница обогрева, °C"},
    {"temp_lower", "Параметры участка", "Нижняя граница обогрева, °C"},
    {"length_mm", "Кровля (только участки кровли)", "Длина участка, мм"},
    {"width_mm", "Кровля (только участки кровли)", "Ширина обогреваемой части, мм"},
    {"downpipe_diameter_mm", "Водосток и желоба (только участки водостока)",
     "Диаметр водостока (труба), мм"},
    {"downpipe_length_mm", "Водосток и желоба (только участки водостока)", "Длина водостока, мм"},
    {"gutter_diameter_mm", "Водосток и желоба (только участки водостока)", "Диаметр желоба, мм"},
    {"gutter_length_mm", "Водосток и желоба (только участки водостока)", "Длина желоба, мм"},
    {"downpipe_count", "Водосток и желоба (только участки водостока)", "Количество водостоков, шт"},
    {"two_threads", "Водосток и желоба (только участки водостока)", "С возвратом (2 нитки)"},
};

// The argument serves only to choose the overload by its element type, so that _build can be
// written once for both lists.
std::span<const Shown> shown_fields(const std::vector<models::Segment>&) {
    return PIPE_SHOWN;
}
std::span<const Shown> shown_fields(const std::vector<models::RoofSegment>&) {
    return ROOF_SHOWN;
}

// The value an editor starts with: that of the first selected segment the field belongs to,
// or a fresh page's.
template <class R>
const R& start_record(const std::vector<R>& list, const std::vector<std::size_t>& rows,
                      const models::InputField<R>& field) {
    // A roof field may belong to one type of segment only, so the first selected row is not always
    // the right source. With a roof in row 1 and a gutter in row 4 selected, a Drainage field
    // compares true with gutter == false for row 1 and passes it over, then matches row 4. A field
    // with scope Both takes the first row whatever its type.
    if constexpr (std::is_same_v<R, models::RoofSegment>) {
        for (const std::size_t row : rows) {
            const R& roof = list[row];
            if (field.scope == models::RoofScope::Both ||
                (field.scope == models::RoofScope::Drainage) == roof.gutter) {
                return roof;
            }
        }
        // No selected segment has this field, so the default of the matching type supplies the
        // value. The defaults are static because a reference to them is returned.
        static const R drainage = models::default_roof(true);
        static const R roof = models::default_roof(false);
        return field.scope == models::RoofScope::Drainage ? drainage : roof;
    } else {
        (void)field;
        // Pipe fields have no scope, so the first selected row will do for each of them. The check
        // has to come first, since front() on an empty vector is undefined.
        if (rows.empty()) {
            static const R fresh = models::default_segment();
            return fresh;
        }
        return list[rows.front()];
    }
}

} // namespace

BulkEditDialog::BulkEditDialog(session::ProjectModel& model, session::ListKind kind,
                               std::vector<std::size_t> rows, exporters::Prompts& prompts,
                               QWidget* parent)
    : QDialog(parent), _model(model), _kind(kind), _rows(std::move(rows)), _prompts(prompts) {
    // The rows are brought into ascending order without repeats or places past the end: {7, 2, 2,
    // 9} in a list of 8 becomes {2, 7}. Sorting comes first because std::unique drops only
    // neighbouring equals. All this must be done before _build, where start_record indexes the
    // list with these rows unchecked.
    const std::size_t size = _model.count(_kind);
    std::sort(_rows.begin(), _rows.end());
    _rows.erase(std::unique(_rows.begin(), _rows.end()), _rows.end());
    _rows.erase(
        std::remove_if(_rows.begin(), _rows.end(), [size](std::size_t row) { return row >= size; }),
        _rows.end());
    setWindowTitle(QStringLiteral("Изменить выбранные участки"));
    setObjectName(QStringLiteral("bulk_edit_dialog"));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        QStringLiteral("Выбрано: ") + count_of(_rows.size(), "участок", "участка", "участков") +
            QStringLiteral(". Отметьте поля, которые нужно изменить: они получат новое значение "
                           "во всех выбранных участках, остальные поля каждого участка останутся "
                           "как есть."),
        this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* fields_layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    layout->addWidget(scroll, 3);

    // Fills _fields, which the layout loop below walks through; the widgets exist after this call
    // but have no place in the window yet.
    if (_kind == session::ListKind::Pipes) {
        _build(_model.pipes(), models::PIPE_FIELDS);
    } else {
        _build(_model.roofs(), models::ROOF_FIELDS);
    }
    // One group box for each group, in order.
    const std::span<const Shown> shown = _kind == session::ListKind::Pipes
                                             ? std::span<const Shown>(PIPE_SHOWN)
                                             : std::span<const Shown>(ROOF_SHOWN);
    QGridLayout* grid = nullptr;
    const char* group = nullptr;
    int row = 0;
    for (std::size_t i = 0; i < _fields.size(); ++i) {
        // The texts are compared, not the pointers, as equal string literals need not share an
        // address. The first pass always opens a box, so grid is never null below.
        if (group == nullptr || std::string_view(group) != shown[i].group) {
            group = shown[i].group;
            auto* box = new QGroupBox(QString::fromUtf8(group), content);
            grid = new QGridLayout(box);
            // The empty column 2 takes up the spare width, which keeps labels to the left and
            // lines up the editors at the right edge.
            grid->setColumnStretch(2, 1);
            fields_layout->addWidget(box);
            row = 0;
        }
        Field& field = _fields[i];
        auto* label = new QLabel(field.label + u':', grid->parentWidget());
        label->setBuddy(field.editor);
        // The tick and the editor were created as children of the dialog; adding them to the grid
        // moves them into the group box and so under content, where the width loop further down
        // looks for them.
        grid->addWidget(field.tick, row, 0);
        grid->addWidget(label, row, 1, Qt::AlignLeft);
        grid->addWidget(field.editor, row, 3);
        ++row;
    }
    fields_layout->addStretch();

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("bulk_summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);
    refusal_list = new QListWidget(this);
    refusal_list->setObjectName(QStringLiteral("bulk_refusals"));
    refusal_list->setToolTip(QStringLiteral("Участки, которые нельзя изменить, и почему"));
    layout->addWidget(refusal_list, 1);

    auto* buttons = new QDialogButtonBox(this);
    btn_apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
    btn_apply->setObjectName(QStringLiteral("btn_apply"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // The dialog closes only when apply has made the change. After a refusal or a "no" it stays
    // open with the ticks and values as they were, so the user can correct them.
    connect(btn_apply, &QPushButton::clicked, this, [this] {
        if (apply()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Ticks are connected after summary and refusal_list have been created, because
    // _update_preview writes to both.
    for (const Field& field : _fields) {
        connect(field.tick, &QCheckBox::toggled, this, &BulkEditDialog::_update_preview);
    }
    // The pages' fields are as wide as a page allows; here they share the width with a tick and
    // a label, and a narrower field keeps the list from scrolling sideways.
    for (QWidget* input : content->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(input) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(input) != nullptr) {
            // std::min only ever lowers the minimum: 400 becomes 280, while a field that asks for
            // 200 keeps it.
            input->setMinimumWidth(std::min(input->minimumWidth(), FIELD_WIDTH));
        }
    }
    _update_preview();
    resize(880, 720);
}

// Runs at each show event, not just the first. The size is settled before the position, since
// centring depends on it.
void BulkEditDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fit_to_screen(*this);
    center_on_cursor_screen(*this);
}

// Makes one Field per shown entry and hides the type of the record's member behind entry.value, so
// that changes() can read every editor alike. The closures hold plain pointers to widgets; these
// belong to the window's widget tree and live as long as the dialog. Each editor gets its start
// value before its signal is connected, otherwise filling it in would set the tick and call
// _update_preview before the summary exists.
template <class R, std::size_t N>
void BulkEditDialog::_build(const std::vector<R>& list,
                            const std::array<models::InputField<R>, N>& fields) {
    for (const Shown& shown : shown_fields(list)) {
        const models::InputField<R>& field = models::input_fields_detail::find(fields, shown.key);
        const R& start = start_record(list, _rows, field);
        Field entry;
        entry.key = field.key;
        entry.label = QString::fromUtf8(shown.label);
        entry.tick = new QCheckBox(this);
        entry.tick->setAccessibleName(QStringLiteral("Изменить: ") + entry.label);
        // Copied out because the closure below outlives entry, which is moved into _fields at the
        // end of the pass.
        QCheckBox* tick = entry.tick;
        // An edit counts as a wish to change the field. The explicit preview call is needed
        // because setChecked emits toggled only when the state changes: a second edit of a field
        // already ticked would otherwise leave the summary outdated.
        const auto ticks = [this, tick] {
            tick->setChecked(true);
            _update_preview();
        };
        // field.member is a variant of pointers to members, and the type of the member it points
        // to decides the editor. Each branch must wrap its value in the type the record holds.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(start.*member)>;
                if constexpr (std::is_same_v<T, double>) {
                    // A whole number kept as a double gets an integer editor, and its value is
                    // turned back into a double on reading. int() cuts off a fraction, so 89.5 is
                    // passed on as 89; this affects only the editor, as the segments keep their
                    // own value while the tick is off.
                    if (field.kind == models::FieldKind::Whole) {
                        WholeField* spin = make_int_spin(field, int(start.*member), this);
                        entry.editor = spin;
                        entry.value = [spin] { return models::FieldValue(double(spin->value())); };
                        connect(spin, &QSpinBox::valueChanged, this, ticks);
                    } else {
                        NumberField* spin = make_double_spin(field, start.*member, this);
                        entry.editor = spin;
                        entry.value = [spin] { return models::FieldValue(spin->value()); };
                        connect(spin, &QDoubleSpinBox::valueChanged, this, ticks);
                    }
                } else if constexpr (std::is_same_v<T, int>) {
                    if (field.key == "strands") {
                        // A list of the counts, as the page offers them.
                        auto* combo = new QComboBox(this);
                        for (int n = int(field.min); n <= int(field.max); ++n) {
                            combo->addItem(QString::number(n));
                        }
                        // findText gives -1 for a count outside the range, and the first item is
                        // then selected instead.
                        combo->setCurrentIndex(
                            std::max(0, combo->findText(QString::number(start.*member))));
                        combo->setMinimumWidth(L_STROKI);
                        entry.editor = combo;
                        // The count is read from the text, not from the index, because the items
                        // start at field.min: with a minimum of 1, index 0 stands for 1.
                        entry.value = [combo] {
                            return models::FieldValue(combo->currentText().toInt());
                        };
                        connect(combo, &QComboBox::currentIndexChanged, this, ticks);
                    } else {
                        WholeField* spin = make_int_spin(field, start.*member, this);
                        entry.editor = spin;
                        entry.value = [spin] { return models::FieldValue(spin->value()); };
                        connect(spin, &QSpinBox::valueChanged, this, ticks);
                    }
                } else if constexpr (std::is_same_v<T, bool>) {
                    // This box is the new value, whereas entry.tick says whether to write it. With
                    // the tick set and this box empty, false is written to the selected segments.
                    auto* box = new QCheckBox(QStringLiteral("Да"), this);
                    box->setChecked(start.*member);
                    entry.editor = box;
                    entry.value = [box] { return models::FieldValue(box->isChecked()); };
                    connect(box, &QCheckBox::toggled, this, ticks);
                } else {
                    // The items show what the page shows; their data is what the record holds.
                    auto* combo = new QComboBox(this);
                    // Methods are shown by label but stored by choice, and the two are matched by
                    // index, so HEAT_LOSS_METHOD_LABELS must keep the order and length of
                    // field.choices.
                    const bool method = field.key == "heat_loss_method";
                    for (std::size_t i = 0; i < field.choices.size(); ++i) {
                        const QString held = qstr(field.choices[i]);
                        combo->addItem(method ? qstr(config::HEAT_LOSS_METHOD_LABELS[i]) : held,
                                       held);
                    }
                    // The search goes by the stored data, since the visible text may be a label. A
                    // value that is not among the choices gives -1 and selects the first item.
                    combo->setCurrentIndex(std::max(0, combo->findData(qs(start.*member))));
                    combo->setMinimumWidth(L_STROKI);
                    entry.editor = combo;
                    entry.value = [combo] {
                        return models::FieldValue(combo->currentData().toString().toStdString());
                    };
                    connect(combo, &QComboBox::currentIndexChanged, this, ticks);
                }
            },
            field.member);
        _fields.push_back(std::move(entry));
    }
    // As on the page, a material with a catalogue figure proposes its conductivity.
    auto* material = qobject_cast<QComboBox*>(editor("ins_material"));
    // The roof list has neither key, so both pointers are null there and nothing is connected. The
    // lookup has to follow the loop, because editor() searches _fields.
    auto* lambda = dynamic_cast<NumberField*>(editor("ins_lambda"));
    if (material != nullptr && lambda != nullptr) {
        connect(material, &QComboBox::currentTextChanged, this, [lambda](const QString& text) {
            if (const auto figure = config::material_lambda(text.toStdString())) {
                // When this alters the number, the spin box emits valueChanged and its own tick is
                // set, so the conductivity is changed together with the material. A material
                // without a figure leaves the number alone.
                lambda->setValue(*figure);
            }
        });
    }
}

// Returns null for a key the dialog does not offer, which includes the keys of the other kind of
// list; editor() does the same.
QCheckBox* BulkEditDialog::tick(std::string_view key) const {
    for (const Field& field : _fields) {
        if (field.key == key) {
            return field.tick;
        }
    }
    return nullptr;
}

QWidget* BulkEditDialog::editor(std::string_view key) const {
    for (const Field& field : _fields) {
        if (field.key == key) {
            return field.editor;
        }
    }
    return nullptr;
}

// Problems can name a key that has no field here; the key itself then serves as the label, so the
// reason is never left without a subject.
QString BulkEditDialog::_label_of(std::string_view key) const {
    for (const Field& field : _fields) {
        if (field.key == key) {
            return field.label;
        }
    }
    return qstr(key);
}

// Reads the editors at the moment of the call and keeps the order of _fields. The result is empty
// when nothing is ticked, which apply checks first.
models::FieldChanges BulkEditDialog::changes() const {
    models::FieldChanges out;
    for (const Field& field : _fields) {
        if (field.tick->isChecked()) {
            out.emplace_back(field.key, field.value());
        }
    }
    return out;
}

namespace {

// Turns the result for either kind of segment into the plain rows and texts of a Preview. `list`
// must be the one the change was calculated from, because refusal.row indexes it. Each refused
// segment gives one line with its name and its reasons joined by semicolons, as in «A»: Длина, мм:
// x; y, where the second problem has no key and stands without a label.
template <class R>
void collect(const models::BulkChange<R>& change, const std::vector<R>& list,
             const std::function<QString(std::string_view)>& label, std::vector<std::size_t>& rows,
             QStringList& refused) {
    rows = change.rows;
    for (const auto& refusal : change.refused) {
        QStringList reasons;
        for (const models::Problem& problem : refusal.problems) {
            reasons << (problem.key.empty()
                            ? qs(problem.text)
                            : label(problem.key) + QStringLiteral(": ") + qs(problem.text));
        }
        refused << QStringLiteral("«") + qs(list[refusal.row].name) + QStringLiteral("»: ") +
                       reasons.join(QStringLiteral("; "));
    }
}

} // namespace

// A trial run: the changed segments are calculated from the model's lists and their values
// dropped, keeping only the row numbers and the refusal lines. A selected row in neither group
// needs no change, so the two counts may add up to less than the selection.
BulkEditDialog::Preview BulkEditDialog::_preview() const {
    Preview out;
    const models::FieldChanges chosen = changes();
    const auto label = [this](std::string_view key) { return _label_of(key); };
    if (_kind == session::ListKind::Pipes) {
        collect(models::change_pipes(_model.pipes(), _rows, chosen), _model.pipes(), label,
                out.rows, out.refused);
    } else {
        collect(models::change_roofs(_model.roofs(), _rows, chosen), _model.roofs(), label,
                out.rows, out.refused);
    }
    out.changed = out.rows.size();
    return out;
}

QStringList BulkEditDialog::refusals() const {
    return _preview().refused;
}

// With five segments selected, three to change and one refused, the summary gives 3 of 5 and adds
// a second sentence for the 1. The list is cleared before it is refilled, or lines from earlier
// previews would pile up, and it is hidden when there is nothing to explain.
void BulkEditDialog::_update_preview() {
    const Preview preview = _preview();
    QString text = QStringLiteral("Изменятся: ") +
                   count_of(preview.changed, "участок", "участка", "участков") +
                   QStringLiteral(" из ") + QString::number(_rows.size()) + u'.';
    if (!preview.refused.isEmpty()) {
        text += QStringLiteral(" Нельзя изменить: ") +
                count_of(std::size_t(preview.refused.size()), "участок", "участка", "участков") +
                QStringLiteral(" (ниже — почему).");
    }
    summary->setText(text);
    refusal_list->clear();
    refusal_list->addItems(preview.refused);
    refusal_list->setVisible(!preview.refused.isEmpty());
}

// changes() sees only the value an editor holds, so text the editor did not accept has to be asked
// for separately. Combo boxes and check boxes are no RefusingField, give null in the cast and are
// skipped, as are fields without a tick. Returns one line per refused entry, or an empty string.
QString BulkEditDialog::_typed_refusals() const {
    QStringList lines;
    for (const Field& field : _fields) {
        const auto* number = dynamic_cast<const RefusingField*>(field.editor);
        if (!field.tick->isChecked() || number == nullptr) {
            continue;
        }
        if (const auto typed = number->refused_text()) {
            lines << QStringLiteral("Поле «") + field.label + QStringLiteral("» не принимает «") +
                         *typed + QStringLiteral("»: нужно ") + number->range_text() + u'.';
        }
    }
    return lines.join(u'\n');
}

// The checks run from the cheapest to the one that needs an answer: something is ticked, the typed
// text was accepted, at least one row would change, and the user agrees to leave out the refused
// rows. Each failure tells the user or asks, and returns false before the model is touched.
bool BulkEditDialog::apply() {
    const QString title = QStringLiteral("Изменить выбранные");
    if (changes().empty()) {
        _prompts.information(this, title, QStringLiteral("Отметьте поля, которые нужно изменить."));
        return false;
    }
    if (const QString typed = _typed_refusals(); !typed.isEmpty()) {
        _prompts.warning(this, title, typed);
        return false;
    }
    const Preview preview = _preview();
    if (preview.rows.empty()) {
        // Two different reasons lead to no rows: without refusals the segments hold the values
        // already, with refusals none of the needed changes is allowed.
        if (preview.refused.isEmpty()) {
            _prompts.information(this, title,
                                 QStringLiteral("Выбранные участки уже имеют эти значения."));
        } else {
            _prompts.warning(this, title,
                             QStringLiteral("Ни один из выбранных участков нельзя изменить: "
                                            "причины указаны в списке."));
        }
        return false;
    }
    if (!preview.refused.isEmpty()) {
        using P = exporters::Prompts;
        const int answer = _prompts.ask(
            this,
            {P::Icon::Warning,
             title,
             QStringLiteral("Нельзя изменить: ") +
                 count_of(std::size_t(preview.refused.size()), "участок", "участка", "участков") +
                 QStringLiteral(" (причины указаны в списке).\nИзменить только допустимые — ") +
                 count_of(preview.changed, "участок", "участка", "участков") +
                 QStringLiteral(", или ничего не менять?"),
             {{QStringLiteral("Изменить только допустимые"), P::Role::Accept},
              {QStringLiteral("Ничего не менять"), P::Role::Reject}},
             1,
             1});
        // Only 0, the first button in the list above, goes on; any other answer leaves all
        // segments as they are. The order of the buttons therefore matters.
        if (answer != 0) {
            return false;
        }
    }
    // The values as they are now: the check above saw the same.
    const models::FieldChanges chosen = changes();
    const QString step = QStringLiteral("Изменение участков: ") + QString::number(preview.changed);
    if (_kind == session::ListKind::Pipes) {
        // Calculated again because a Preview keeps no new values. Refused rows are absent from
        // change.rows and so stay as they are, and rows[i] belongs to values[i], so both must be
        // passed on unaltered. A single replace call makes the whole edit one undo step.
        auto change = models::change_pipes(_model.pipes(), _rows, chosen);
        _model.replace(std::move(change.rows), std::move(change.values), step);
    } else {
        auto change = models::change_roofs(_model.roofs(), _rows, chosen);
        _model.replace(std::move(change.rows), std::move(change.values), step);
    }
    return true;
}

} // namespace fervandix::ui
