#pragma once

#include "models/input_fields.h"
#include "ui/number_field.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QVBoxLayout>

#include <initializer_list>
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
NumberField* make_double_spin(const models::InputField<R>& field, double start, QWidget* parent) {
    auto* spin = new NumberField({field.min, field.max, field.decimals}, parent);
    spin->setDecimals(field.decimals); // before the range, which is rounded to the decimals
    spin->setRange(field.min, field.max);
    spin->setSingleStep(field.step);
    spin->setValue(start);
    spin->setMinimumWidth(L_STROKI);
    return spin;
}

// A whole-number field with the range and step of `field`, showing `start`.
template <class R>
WholeField* make_int_spin(const models::InputField<R>& field, int start, QWidget* parent) {
    auto* spin = new WholeField({field.min, field.max, 0}, parent);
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
    if (buddy != nullptr && buddy != field) {
        // Screen readers find a label only among the field's siblings; inside a row widget the
        // field carries the label's text as its name instead.
        buddy->setAccessibleName(text);
    }
    grid->addWidget(label, row, 0, Qt::AlignLeft);
    grid->addWidget(field, row, 2);
    return label;
}

// A titled group with a grid whose empty column 1 pushes the fields to the right.
inline QGridLayout* add_group(QWidget* page, QVBoxLayout* main, const QString& title) {
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    main->addWidget(box);
    return grid;
}

// The reset button under the groups, at the left, and the stretch that keeps the groups at the
// top of the page.
inline QPushButton* add_clear_button(QWidget* page, QVBoxLayout* main) {
    auto* button = new QPushButton(QStringLiteral("Сбросить"), page);
    auto* row = new QHBoxLayout();
    row->addWidget(button);
    row->addStretch();
    main->addLayout(row);
    main->addStretch();
    return button;
}

// Tab order in reading order, whatever order the widgets were created in.
inline void chain_tab_order(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    }
}

} // namespace fervandix::ui
