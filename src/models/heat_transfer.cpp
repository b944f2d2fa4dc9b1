#include "models/heat_transfer.h"

#include "config/constants.h"
#include "models/calculation.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fervandix::calculation {

namespace {

constexpr double KELVIN = 273.15;
constexpr double STEFAN_BOLTZMANN = 5.670374419e-8; // W/(m²·K⁴)
constexpr double GRAVITY = 9.80665;                 // m/s²
constexpr double AIR_GAS_CONSTANT = 287.05;         // J/(kg·K)
constexpr double ATMOSPHERE = 101325.0;             // Pa
// Specific heat of air changes by under 1 % between −50 and 150 °C; a constant serves.
constexpr double AIR_CP = 1006.0; // J/(kg·K)

// Churchill–Bernstein: a cylinder in cross-flow, the whole range of Reynolds numbers.
double nusselt_forced(double re, double pr) {
    const double a =
        0.62 * std::sqrt(re) * std::cbrt(pr) / std::pow(1.0 + std::pow(0.4 / pr, 2.0 / 3.0), 0.25);
    return 0.3 + a * std::pow(1.0 + std::pow(re / 282000.0, 5.0 / 8.0), 4.0 / 5.0);
}

// Churchill–Chu: free convection from a horizontal cylinder, Rayleigh numbers up to 1e12.
double nusselt_free(double ra, double pr) {
    const double b = 0.60 + 0.387 * std::pow(ra, 1.0 / 6.0) /
                                std::pow(1.0 + std::pow(0.559 / pr, 9.0 / 16.0), 8.0 / 27.0);
    return b * b;
}

bool is_bare(const models::Segment& seg) {
    return !(seg.ins_thick_mm > 0.0);
}

} // namespace

double air_conductivity(double t_kelvin) {
    return 2.64638e-3 * std::pow(t_kelvin, 1.5) /
           (t_kelvin + 245.4 * std::pow(10.0, -12.0 / t_kelvin));
}

double air_viscosity(double t_kelvin) {
    return 1.458e-6 * std::pow(t_kelvin, 1.5) / (t_kelvin + 110.4);
}

double air_density(double t_kelvin) {
    return ATMOSPHERE / (AIR_GAS_CONSTANT * t_kelvin);
}

AirFilm outside_film(double d_m, double t_surface, double t_air, double wind_m_s,
                     double emissivity) {
    const double ts = t_surface + KELVIN;
    const double ta = t_air + KELVIN;
    const double film = (ts + ta) / 2.0;
    const double k = air_conductivity(film);
    const double mu = air_viscosity(film);
    const double rho = air_density(film);
    const double nu = mu / rho;
    const double pr = mu * AIR_CP / k;
    const double alpha = k / (rho * AIR_CP);

    const double ra = GRAVITY * (1.0 / film) * std::abs(ts - ta) * d_m * d_m * d_m / (nu * alpha);
    double nusselt = nusselt_free(ra, pr);
    if (wind_m_s > 0.0) {
        nusselt = std::max(nusselt, nusselt_forced(wind_m_s * d_m / nu, pr));
    }
    AirFilm out;
    out.h_conv = nusselt * k / d_m;
    // εσ(Ts⁴ − Ta⁴)/(Ts − Ta) written so that it holds at Ts = Ta as well.
    out.h_rad = emissivity * STEFAN_BOLTZMANN * (ts * ts + ta * ta) * (ts + ta);
    return out;
}

double insulation_k(const models::Segment& seg, double t_mean) {
    const config::ConductivityCurve* curve = config::conductivity_curve(seg.ins_material);
    if (curve == nullptr) {
        return seg.ins_lambda;
    }
    return seg.ins_lambda + curve->slope * (t_mean - config::CURVE_REFERENCE_T);
}

StandardLoss standard_loss(const models::Segment& seg) {
    StandardLoss s;
    s.bare = is_bare(seg);
    s.d_inner_m = seg.diameter_mm / 1000.0;
    s.d_outer_m = s.bare ? s.d_inner_m : (seg.diameter_mm + 2.0 * seg.ins_thick_mm) / 1000.0;
    const double tp = seg.t_req;
    const double ta = seg.t_env_min;
    s.dT = std::max(0.0, tp - ta);
    s.t_surface = tp;
    s.t_mean = tp;
    if (!(s.d_inner_m > 0.0) || !(s.dT > 0.0)) {
        return s;
    }
    const double emissivity = config::cladding_emissivity(seg.cladding);
    const double log_ratio = s.bare ? 0.0 : std::log(s.d_outer_m / s.d_inner_m);

    // One step: resistances at the surface temperature `ts`, and the surface temperature they
    // give. The conductivity is held at a small positive value while the iteration searches, so
    // that a guess far off never divides by zero; the answer is checked below.
    const auto evaluate = [&](double ts) {
        s.t_surface = ts;
        s.t_mean = (tp + ts) / 2.0;
        s.k = insulation_k(seg, s.t_mean);
        s.r_ins = s.bare ? 0.0 : log_ratio / (2.0 * std::numbers::pi * std::max(s.k, 1e-6));
        s.film = outside_film(s.d_outer_m, ts, ta, seg.wind_speed_m_s, emissivity);
        s.r_out = 1.0 / (std::numbers::pi * s.d_outer_m * s.film.h());
        return ta + (tp - ta) * s.r_out / (s.r_ins + s.r_out);
    };

    // The surface temperature lies between the air and the pipe. The heat through the insulation
    // falls and the heat to the air rises as it goes up, so the step's answer above its guess
    // means the root is above the guess: the guesses bound it from both sides, and a step that
    // would leave the bounds is replaced by the midpoint.
    double lo = ta;
    double hi = tp;
    double ts = s.bare ? tp : ta + 0.1 * (tp - ta);
    for (int i = 1; i <= SURFACE_MAX_ITERATIONS; ++i) {
        s.iterations = i;
        const double next = evaluate(ts);
        if (std::abs(next - ts) < SURFACE_TOLERANCE_K || hi - lo < SURFACE_TOLERANCE_K) {
            ts = next;
            break;
        }
        (next > ts ? lo : hi) = ts;
        ts = next > lo && next < hi ? next : lo + (hi - lo) / 2.0;
    }
    // The figures reported are those of the surface temperature taken.
    evaluate(ts);
    s.q_per_m = s.dT / (s.r_ins + s.r_out);

    if (!s.bare) {
        const config::ConductivityCurve* curve = config::conductivity_curve(seg.ins_material);
        if (curve != nullptr && (s.t_mean < curve->t_min || s.t_mean > curve->t_max)) {
            s.refusal = "Средняя температура изоляции " + numfmt::fixed(s.t_mean, 1) +
                        " °C вне диапазона данных теплопроводности материала «" + seg.ins_material +
                        "» (от " + numfmt::trimmed(curve->t_min, 1) + " до " +
                        numfmt::trimmed(curve->t_max, 1) + " °C)";
        } else if (!(s.k > 0.0)) {
            s.refusal = "Теплопроводность изоляции при средней температуре " +
                        numfmt::fixed(s.t_mean, 1) + " °C не положительна";
        }
    }
    if (!s.refusal.empty()) {
        s.q_per_m = 0.0;
    }
    return s;
}

double bare_loss_per_m(const models::Segment& seg) {
    return standard_loss(seg.with({.ins_thick_mm = 0.0})).q_per_m;
}

double conduction_loss_per_m(const models::Segment& seg) {
    const double D = seg.diameter_mm / 1000.0;
    const double delta = seg.ins_thick_mm / 1000.0;
    const double lambda = effective_lambda(seg);
    const double dT = std::max(0.0, seg.t_req - seg.t_env_min);
    if (D <= 0.0 || delta <= 0.0 || lambda <= 0.0) {
        return 0.0;
    }
    const double ratio = (D + 2.0 * delta) / D;
    if (ratio <= 1.0) {
        return 0.0;
    }
    return 2.0 * std::numbers::pi * lambda * dT / std::log(ratio);
}

bool simplified_above_bare(const models::Segment& seg) {
    if (uses_standard_method(seg)) {
        return false;
    }
    // The figure the engineer is shown (with the safety factor) against what the bare pipe
    // physically loses: a design above that has no insulation worth the name.
    const double shown = conduction_loss_per_m(seg) * std::max(0.0, seg.safety_factor);
    return shown > 0.0 && shown > bare_loss_per_m(seg);
}

bool uses_standard_method(const models::Segment& seg) {
    return seg.heat_loss_method == config::METHOD_STANDARD;
}

} // namespace fervandix::calculation
