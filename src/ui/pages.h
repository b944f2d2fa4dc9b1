#pragma once

#include "models/data_models.h"
#include "ui/number_field.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace fervandix::ui {

class FastToolButton;

// The three input pages of a pipe segment. They hold no segment: they map between their widgets
// and the fields of a Segment. get_data() gives the page's fields as a set of changes, so that
// the three together fill a whole Segment (Segment{}.with(a).with(b).with(c)). The pages show no
// message; the window tells the user why validate() refused.

// Geometry and insulation.
class SizesPage : public QWidget {
    Q_OBJECT
  public:
    explicit SizesPage(QWidget* parent = nullptr);

    void enable_edit_mode(int index);
    void disable_edit_mode();

    // Name, the three sizes, the material (which may propose its conductivity), the insulation
    // thickness, and last the stored conductivity, which wins over the proposal.
    void load_data(const models::Segment& segment);
    void update_segment(models::Segment& segment) const;
    // name (trimmed), diameter_mm, length_mm, wall_mm, ins_material, ins_thick_mm, ins_lambda,
    // heat_loss_method, wind_speed_m_s, cladding.
    models::SegmentChanges get_data() const;
    // No field holding a text it refuses, length, diameter and wall thickness above zero, and a
    // wall of less than half the diameter.
    bool validate() const;
    // What the window says when a field refuses its text (each such field named with what it
    // takes); empty when none does.
    QString refusals() const;
    // What the window says when validate() refuses for any other reason.
    static QString validation_message();
    // The page as a fresh one shows it, the name field empty.
    void reset();

    bool edit_mode = false;
    int editing_index = -1;

    QLineEdit* name = nullptr;
    NumberField* diameter_mm = nullptr;
    NumberField* length_mm = nullptr;
    NumberField* wall_mm = nullptr;
    QComboBox* ins_material = nullptr;
    NumberField* ins_thick_mm = nullptr;
    NumberField* ins_lambda = nullptr;
    // The heat-loss method (items show the labels, their data is the method's name) and what
    // only the standard method reads; those two are enabled under it alone.
    QComboBox* heat_loss_method = nullptr;
    NumberField* wind_speed = nullptr;
    QComboBox* cladding = nullptr;
    QPushButton* btn_clear = nullptr; // connected to reset() by the window

  private:
    void _setup_ui();
    void _on_material_changed(const QString& text);
    void _on_method_changed();
};

// Product and ambient temperatures.
class TemperaturePage : public QWidget {
    Q_OBJECT
  public:
    explicit TemperaturePage(QWidget* parent = nullptr);

    void enable_edit_mode(int index);
    void disable_edit_mode();

    void load_data(const models::Segment& segment);
    void update_segment(models::Segment& segment) const;
    // t_req, t_prod_max, t_env_min, t_env_max, t_exposure_max, t_min_on.
    models::SegmentChanges get_data() const;
    // No field holding a text it refuses, required ≤ permitted product temperature and ambient
    // minimum ≤ maximum.
    bool validate() const;
    QString refusals() const;
    static QString validation_message();
    // The page as a fresh one shows it.
    void reset();

    bool edit_mode = false;
    int editing_index = -1;

    NumberField* req_temp_c = nullptr;
    NumberField* prod_max_c = nullptr;
    NumberField* env_min_c = nullptr;
    NumberField* env_max_c = nullptr;
    NumberField* exposure_max_c = nullptr;
    NumberField* min_on_c = nullptr;
    QPushButton* btn_clear = nullptr;

  private:
    void _setup_ui();
};

// Cable and installation. Several strands are always laid straight, and a spiral is only
// offered for one strand: choosing more strands resets and locks the spiral factor, and a spiral
// factor above 1.0 selects one strand and locks the strand list.
class ExtraParamsPage : public QWidget {
    Q_OBJECT
  public:
    explicit ExtraParamsPage(QWidget* parent = nullptr);

    void enable_edit_mode(int index);
    void disable_edit_mode();

    void load_data(const models::Segment& segment);
    void update_segment(models::Segment& segment) const;
    // jacket, safety_factor, strands (int), two_strands_one_run, spiral_k_max, burial_depth_m,
    // and the four counts as reals.
    models::SegmentChanges get_data() const;
    // No field holding a text it refuses (the interlock keeps strands and spiral apart).
    bool validate() const;
    QString refusals() const;
    // The page as a fresh one shows it, neither the strands nor the spiral factor locked.
    void reset();

    bool edit_mode = false;
    int editing_index = -1;

    QComboBox* jacket = nullptr;
    NumberField* safety_factor = nullptr;
    QComboBox* strands_combo = nullptr;
    QCheckBox* two_strands_one_run_chk = nullptr;
    NumberField* spiral_k_max = nullptr;
    FastToolButton* burial_info = nullptr;
    NumberField* burial_depth = nullptr;
    WholeField* valves_spin = nullptr;
    WholeField* supports_spin = nullptr;
    WholeField* flanges_spin = nullptr;
    WholeField* drains_spin = nullptr;
    QPushButton* btn_clear = nullptr;

  private:
    void _setup_ui();
    void _setup_connections();
    void _on_strands_changed(int index);
    void _on_spiral_changed();
    int _strands() const;

    // Set while one interlock handler runs, so the change it makes does not re-enter the other.
    bool _enforce_lock = false;
};

} // namespace fervandix::ui
