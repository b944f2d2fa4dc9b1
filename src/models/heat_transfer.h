#pragma once

#include "models/data_models.h"

#include <optional>
#include <string>

// Heat loss of a pipe by the standard method: the insulation and the outside air film as thermal
// resistances in series, the film made of wind (or free) convection and radiation, the outer
// surface temperature found by iteration. The inside film and the pipe wall are left out: both
// are far smaller than the insulation's resistance, and leaving them out can only raise the loss
// (the design stays on the safe side).
namespace fervandix::calculation {

// Outer surface temperatures closer than this count as the same, K.
inline constexpr double SURFACE_TOLERANCE_K = 0.01;
// The iteration never runs longer than this; it normally settles within a handful of steps.
inline constexpr int SURFACE_MAX_ITERATIONS = 100;

// Properties of dry air at atmospheric pressure and an absolute temperature in K: conductivity
// W/(m·K) and dynamic viscosity Pa·s by the formulae of the U.S. Standard Atmosphere 1976
// (Sutherland's law for the viscosity), density by the ideal-gas law.
double air_conductivity(double t_kelvin);
double air_viscosity(double t_kelvin);
double air_density(double t_kelvin);

// Outside film of a horizontal cylinder of diameter `d_m` whose surface is at `t_surface` in air at
// `t_air` (°C): convection (Churchill–Bernstein in cross-flow wind, Churchill–Chu in still air;
// the larger of the two when there is wind, as free convection still acts in a light breeze) and
// radiation to surroundings at the air temperature. W/(m²·K) each.
struct AirFilm {
    double h_conv{};
    double h_rad{};
    double h() const { return h_conv + h_rad; }
};
AirFilm outside_film(double d_m, double t_surface, double t_air, double wind_m_s,
                     double emissivity);

// Insulation conductivity of `seg` at a mean insulation temperature (°C): the entered figure
// moved along its material's curve, or the entered figure itself for a material without one.
double insulation_k(const models::Segment& seg, double t_mean);

// The working of one segment's loss per metre by the standard method.
struct StandardLoss {
    bool bare{};         // no insulation: the outer surface is the pipe
    double d_inner_m{};  // pipe outer diameter
    double d_outer_m{};  // over the insulation
    double dT{};         // K, required temperature less the minimum ambient
    double t_mean{};     // °C, mean insulation temperature
    double k{};          // W/(m·K) at t_mean
    double r_ins{};      // m·K/W per metre of pipe
    double r_out{};      // m·K/W per metre of pipe
    AirFilm film;        // at the surface temperature found
    double t_surface{};  // °C
    int iterations{};    // of the surface temperature
    double q_per_m{};    // W/m, before the safety factor
    std::string refusal; // why the loss is not worked out (empty when it is)
};

// Loss per metre of `seg` by the standard method (before the safety factor). A mean insulation
// temperature outside the material curve's range, or a conductivity that would not be positive
// there, sets `refusal` instead.
StandardLoss standard_loss(const models::Segment& seg);

// What the same pipe loses per metre without insulation (outside film at the entered wind), W/m
// before the safety factor.
double bare_loss_per_m(const models::Segment& seg);

// The conduction-only loss per metre of the simplified method, before the safety factor; 0 where
// that method gives no loss.
double conduction_loss_per_m(const models::Segment& seg);

// The warning a simplified result carries when its conduction-only loss (with the safety factor,
// as shown) is above what the bare pipe would lose: the formula has no outside film, so thin
// insulation makes it grow without bound.
inline constexpr std::string_view ABOVE_BARE_WARNING =
    "Теплопотери по упрощённой методике выше, чем у неизолированной трубы; проверьте толщину "
    "изоляции или выберите методику IEEE 515";

// Whether `seg` is calculated by the simplified method and its figure is above the bare pipe's.
bool simplified_above_bare(const models::Segment& seg);

bool uses_standard_method(const models::Segment& seg);

} // namespace fervandix::calculation
