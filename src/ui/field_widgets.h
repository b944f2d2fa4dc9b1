#pragma once

#include "models/input_fields.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QString>

#include <string_view>

// Building blocks shared by the input pages: spin boxes set up from the core's field table, and
// grid rows whose label announces its field (buddy), so keyboard users and screen readers find
// each field by its label.
namespace fervandix::ui {

// Minimum width of every input field, pixels.
inline constexpr int L_STROKI = 400;

inline QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A real-valued field with the range, decimals and step of `field`, showing `start`.
template <class R>
QDoubleSpinBox* make_double_spin(const models::InputField<R>& field, double start,
                                 QWidget* parent) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setDecimals(field.decimals); // before the range, which is rounded to the decimals
    spin->setRange(field.min, field.max);
    spin->setSingleStep(field.step);
    spin->setValue(start);
    spin->setMinimumWidth(L_STROKI);
    return spin;
}

// A whole-number field with the range and step of `field`, showing `start`.
template <class R>
QSpinBox* make_int_spin(const models::InputField<R>& field, int start, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(int(field.min), int(field.max));
    spin->setSingleStep(int(field.step));
    spin->setValue(start);
    spin->setMinimumWidth(L_STROKI);
    return spin;
}

// Puts a row into a page grid: the label at the left of column 0, `field` in column 2 (column 1
// stretches so the fields line up at the right). `buddy` is the input the label names when
// `field` is a container around it.
inline QLabel* add_field_row(QGridLayout* grid, int row, const QString& text, QWidget* field,
                             QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, grid->parentWidget());
    label->setBuddy(buddy != nullptr ? buddy : field);
    grid->addWidget(label, row, 0, Qt::AlignLeft);
    grid->addWidget(field, row, 2);
    return label;
}

} // namespace fervandix::ui
