#pragma once

#include "models/roof_models.h"
#include "ui/number_field.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fervandix::ui {

class FastToolButton;

// The input form of one roof area or drainage run. The type switch shows either the roof rows
// (length, width) or the drainage rows (downpipe and gutter sizes, count, return); hidden rows
// keep their values. The page holds no segment and shows no message: the window asks it for its
// data and its validity and tells the user why validate() refused.
class RoofSizesPage : public QWidget {
    Q_OBJECT
  public:
    // Segment types in the order of the type switch.
    static constexpr int TYPE_ROOF = 0;
    static constexpr int TYPE_DRAINAGE = 1;

    explicit RoofSizesPage(QWidget* parent = nullptr);

    // The form as a record: the name trimmed, the other type's fields zero (false), the heat
    // demand per square metre fixed. `diameter_mm` is not entered and stays 0; the window
    // derives it.
    models::RoofSegment get_data() const;
    // Every field as the page shows it, the hidden rows' included, and the name as typed:
    // load_data() of it puts the page back as it was.
    models::RoofSegment shown() const;
    // No shown field holding a text it refuses; drainage needs a downpipe or a gutter length
    // above zero; a roof always has a length.
    bool validate() const;
    // What the window says when a shown field refuses its text; empty when none does.
    QString refusals() const;
    // What the window says when validate() refuses.
    static QString validation_message();
    // Start values everywhere except the segment type, which stays.
    void clear();
    // Shows `segment`; a value outside a field's range shows as the nearest bound.
    void load_data(const models::RoofSegment& segment);
    // Shows the rows of the type at `index` (none for any other index).
    void on_type_changed(int index);

    bool is_drainage() const;

    // Minimum width of every input field, pixels.
    static constexpr int L_stroki = 400;

    QLineEdit* name = nullptr;
    QComboBox* segment_type = nullptr;
    NumberField* temp = nullptr;
    FastToolButton* temp_hint_btn = nullptr;
    NumberField* temp_lower = nullptr;
    QLabel* lbl_length = nullptr;
    NumberField* length_mm = nullptr;
    QLabel* lbl_width = nullptr;
    NumberField* width_mm = nullptr;
    QLabel* lbl_downpipe_diam = nullptr;
    NumberField* downpipe_diameter = nullptr;
    QLabel* lbl_downpipe_len = nullptr;
    NumberField* downpipe_length = nullptr;
    QLabel* lbl_gutter_diam = nullptr;
    NumberField* gutter_diameter = nullptr;
    QLabel* lbl_gutter_len = nullptr;
    NumberField* gutter_length = nullptr;
    QLabel* lbl_downpipe_count = nullptr;
    WholeField* downpipe_count = nullptr;
    QLabel* lbl_with_return = nullptr;
    QCheckBox* with_return_chk = nullptr;
    QPushButton* btn_clear = nullptr;

  private:
    void _setup_ui();
};

} // namespace fervandix::ui
