#include "models/circuit_schedule.h"

#include "config/constants.h"
#include "models/calculation.h"
#include "models/roof_calculation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace fervandix::schedule {

namespace {

// The calculation's allowance on top of a circuit's starting current, A.
constexpr double START_MARGIN_A = 5.0;

// The per-circuit tolerance of the pipe breaker rule: a current a hair above a rating still gets
// that rating, as the segment's breaker does.
constexpr double PIPE_TOLERANCE = 1e-9;

// Starting current per metre of a roof mark at the lower heating boundary, A/m, as the roof
// calculation takes it.
double _roof_current_per_m(std::string_view project_mark, double temp_lower) {
    const auto row =
        config::len_min_row(config::format_cable_mark(project_mark, config::ROOF_REFERENCE_JACKET));
    if (!row) {
        return 0.0;
    }
    return config::ROOF_REFERENCE_BREAKER_CURRENT /
           config::st_curr((*row)[0], (*row)[1], temp_lower);
}

// The circuits of one roof run, in section order, appended to `out`; `section` counts on over
// the runs of the segment.
void _roof_run(const models::RoofSegment& seg, std::vector<Circuit>& out, int& section) {
    std::string_view project_mark = config::ROOF_DEFAULT_MARK;
    const bool drainage = seg.gutter;
    const double run_mm = drainage ? seg.downpipe_length_mm + seg.gutter_length_mm : seg.length_mm;
    const double threads = seg.two_threads ? 2.0 : 1.0;
    if (drainage && std::max(seg.downpipe_diameter_mm, seg.gutter_diameter_mm) >=
                        config::ROOF_WIDE_PIPE_DIAMETER_MM) {
        project_mark = config::ROOF_WIDE_PIPE_MARK;
    }
    const double cable_power = roof_calculation::calculate_value(project_mark, seg.temp);
    double initial = 0.0;
    if (drainage) {
        initial = std::ceil(run_mm / 1000.0) * threads + config::ROOF_END_ALLOWANCE_M;
    } else if (cable_power > 0) {
        const double loss = (seg.width_mm / 1000.0) * (run_mm / 1000.0) * seg.heat_loss_per_m;
        initial = std::ceil(loss / cable_power) + config::ROOF_END_ALLOWANCE_M;
    }
    const std::string mark = config::format_cable_mark(project_mark, config::ROOF_MARK_JACKET);
    const double per_m = _roof_current_per_m(project_mark, seg.temp_lower);
    for (const double s : roof_calculation::section_lengths(run_mm, initial)) {
        double cable = 0.0;
        if (drainage) {
            cable = std::ceil(s / 1000.0) * threads + config::ROOF_END_ALLOWANCE_M;
        } else if (cable_power > 0) {
            const double loss = (seg.width_mm / 1000.0) * (s / 1000.0) * seg.heat_loss_per_m;
            cable = std::ceil(loss / cable_power) + config::ROOF_END_ALLOWANCE_M;
        }
        Circuit c;
        c.segment = seg.name;
        c.section = ++section;
        c.mark = mark;
        c.length_m = cable;
        c.power_w = cable_power * cable;
        c.start_current_a = per_m * cable;
        // The roof's own rule: the first rating at or above the current.
        c.breaker_a = smallest_covering(c.start_current_a, config::ROOF_BREAKER_NOMINALS, 0.0);
        c.rcd_ma = config::CIRCUIT_RCD_MA;
        out.push_back(std::move(c));
    }
}

} // namespace

std::string cabinet_title(CabinetKind kind) {
    return kind == CabinetKind::Pipes ? "Трубопроводы" : "Кровля и водостоки";
}

int smallest_covering(double current_a, std::span<const int> nominals, double tolerance) {
    for (const int n : nominals) {
        if (current_a <= n + tolerance) {
            return n;
        }
    }
    return nominals.empty() ? 0 : nominals.back();
}

std::vector<int> assign_phases(const std::vector<double>& loads) {
    // Largest loads first onto the lightest phase: each placement leaves the phase it lands on
    // at most one load above the lightest, so the phases end within the largest load of each
    // other.
    std::vector<std::size_t> order(loads.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return loads[a] > loads[b]; });
    std::array<double, PHASES> sums{};
    std::vector<int> phase(loads.size(), 0);
    for (const std::size_t i : order) {
        const auto lightest = std::min_element(sums.begin(), sums.end());
        phase[i] = static_cast<int>(lightest - sums.begin());
        *lightest += loads[i];
    }
    return phase;
}

double pipe_start_current(std::string_view mark, double length_m, double t_min_on) {
    const auto catalogue = config::start_current_per_m(mark);
    if (!catalogue) {
        return 0.0;
    }
    // The catalogue's current per metre holds at −20 °C, where the first circuit-length limit
    // is its reference length; it scales with that length's ratio to the limit at the switch-on
    // temperature, so at −20 °C the figure is the calculation's exactly.
    double per_m = *catalogue;
    const auto row = config::len_min_row(config::format_cable_mark(mark, "0"));
    if (row) {
        const double reference = config::st_curr((*row)[0], (*row)[1], t_min_on);
        // Below the cable's data (a reference length of zero or less) the catalogue's figure is
        // the best there is.
        if (reference > 0) {
            per_m = per_m * (*row)[0] / reference;
        }
    }
    return per_m * length_m + START_MARGIN_A;
}

std::vector<Circuit> pipe_circuits(const models::Segment& seg, const models::CalcResult& r) {
    std::vector<Circuit> out;
    const models::Metrics& m = r.metrics;
    if (!r.success || r.sections <= 0 || m.mark == models::ERR || models::is_err(m.thr) ||
        !m.length_cable || *m.length_cable <= 0) {
        return out;
    }
    const double length = *m.length_cable;
    const double thr = std::get<double>(m.thr);
    const double start = pipe_start_current(m.mark, length, r.seg_used.t_min_on);
    const int breaker =
        start > 0 ? calculation::pick_breaker_nominal(start) : 0; // the segment's own rule
    out.reserve(static_cast<std::size_t>(r.sections));
    for (int i = 1; i <= r.sections; ++i) {
        Circuit c;
        c.segment = seg.name;
        c.section = i;
        c.mark = r.formatted_cable;
        c.length_m = length;
        c.power_w = thr * length;
        c.start_current_a = start;
        c.breaker_a = breaker;
        c.rcd_ma = config::CIRCUIT_RCD_MA;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Circuit> roof_circuits(const models::RoofSegment& seg) {
    // Normalised as the roof calculation normalises it, so both split the same runs.
    const models::RoofSegment own = roof_calculation::calculation_input(seg);
    std::vector<Circuit> out;
    int section = 0;
    if (own.downpipe_count > 1) {
        // Every downpipe beyond the first is a run of its own, as the roof calculation counts
        // them; the segment's own run (gutter and first downpipe) comes last.
        const models::RoofSegment extra = roof_calculation::extra_downpipe_run(own);
        for (int i = 1; i < own.downpipe_count; ++i) {
            _roof_run(extra, out, section);
        }
    }
    _roof_run(own, out, section);
    return out;
}

Cabinet make_cabinet(CabinetKind kind, std::vector<Circuit> circuits) {
    Cabinet cab;
    cab.kind = kind;
    cab.title = cabinet_title(kind);
    std::vector<double> loads;
    loads.reserve(circuits.size());
    for (const Circuit& c : circuits) {
        loads.push_back(c.power_w);
    }
    const std::vector<int> phase = assign_phases(loads);
    for (std::size_t i = 0; i < circuits.size(); ++i) {
        Circuit& c = circuits[i];
        c.number = static_cast<int>(i) + 1;
        c.phase = phase[i] + 1;
        PhaseLoad& p = cab.phases[static_cast<std::size_t>(phase[i])];
        ++p.circuits;
        p.power_w += c.power_w;
        p.start_current_a += c.start_current_a;
        cab.length_m += c.length_m;
        cab.power_w += c.power_w;
    }
    double heaviest = 0.0;
    double lightest = cab.phases[0].power_w;
    double heaviest_start = 0.0;
    for (PhaseLoad& p : cab.phases) {
        p.current_a = p.power_w / config::CABINET_PHASE_VOLTAGE;
        heaviest = std::max(heaviest, p.power_w);
        lightest = std::min(lightest, p.power_w);
        heaviest_start = std::max(heaviest_start, p.start_current_a);
    }
    cab.imbalance_pct = heaviest > 0 ? (heaviest - lightest) / heaviest * 100.0 : 0.0;
    cab.incoming_current_a = heaviest / config::CABINET_PHASE_VOLTAGE;
    cab.main_breaker_a =
        heaviest_start > 0
            ? smallest_covering(heaviest_start, config::BREAKER_NOMINALS, PIPE_TOLERANCE)
            : 0;
    cab.circuits = std::move(circuits);
    return cab;
}

std::string phase_name(int phase) {
    return phase >= 1 && phase <= PHASES ? "L" + std::to_string(phase) : std::string("—");
}

void explain_circuits(const std::vector<Circuit>& circuits, trace::TraceSink& sink) {
    using trace::Item;
    for (const Circuit& c : circuits) {
        sink.add(
            trace::Step::CircuitBreaker,
            "Цепь {number} (секция {section}): кабель {mark} {length_m}, пусковой ток "
            "{start_current_a} — автомат {breaker_a}, наименьший из ряда, не меньший тока; "
            "УЗО {rcd_ma}; фаза {phase}.",
            {Item{"number", std::int64_t{c.number}, {}},
             Item{"section", std::int64_t{c.section}, {}}, Item{"mark", c.mark, {}},
             Item{"length_m", c.length_m, "м"}, Item{"start_current_a", c.start_current_a, "А"},
             Item{"breaker_a", std::int64_t{c.breaker_a}, "А"},
             Item{"rcd_ma", std::int64_t{c.rcd_ma}, "мА"}, Item{"phase", phase_name(c.phase), {}}});
    }
}

std::vector<Cabinet> build_schedule(const std::vector<models::Segment>& pipes,
                                    const std::vector<models::CalcResult>& pipe_results,
                                    const std::vector<models::RoofSegment>& roofs) {
    std::vector<Circuit> pipe_list;
    for (std::size_t i = 0; i < pipes.size() && i < pipe_results.size(); ++i) {
        std::vector<Circuit> c = pipe_circuits(pipes[i], pipe_results[i]);
        pipe_list.insert(pipe_list.end(), std::make_move_iterator(c.begin()),
                         std::make_move_iterator(c.end()));
    }
    std::vector<Circuit> roof_list;
    for (const models::RoofSegment& seg : roofs) {
        std::vector<Circuit> c = roof_circuits(seg);
        roof_list.insert(roof_list.end(), std::make_move_iterator(c.begin()),
                         std::make_move_iterator(c.end()));
    }
    std::vector<Cabinet> out;
    if (!pipe_list.empty()) {
        out.push_back(make_cabinet(CabinetKind::Pipes, std::move(pipe_list)));
    }
    if (!roof_list.empty()) {
        out.push_back(make_cabinet(CabinetKind::Roofs, std::move(roof_list)));
    }
    return out;
}

} // namespace fervandix::schedule
