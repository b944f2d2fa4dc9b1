/*
 * Turns a roof surface or a gutter with its downpipes into heating cable: length, sections, laying
 * step, power and breakers. Input is normalised first, then one run is calculated, or, with
 * several downpipes, one further downpipe and the gutter with the first one, whose results are
 * added up. Each run goes from the cable needed to sections, from each section to its own cable,
 * and from the starting currents to breakers. A trace sink, when given, receives the same numbers
 * stage by stage and does not change them. Runs are measured in mm, cable in metres.
 */
#include "models/roof_calculation.h"

#include "config/constants.h"
#include "utils/number_format.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace fervandix::roof_calculation {

namespace {

constexpr std::string_view WITH_RETURN = "С возвратом (2 нитки)";
constexpr std::string_view WITHOUT_RETURN = "Без возврата (1 нитка)";
// Stands in for a laying step or a note that does not exist, so these fields are not left blank.
constexpr std::string_view NO_VALUE = "—";

// Nearest whole number, exact halves to the even one, independent of the FPU rounding mode.
double _round_half_even(double x) {
    // An exact half is rounded at half its size and doubled, which can yield nothing but an even
    // number: 2.5 gives 1.25, then 1, then 2; 3.5 gives 1.75, then 2, then 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) {
        return 2.0 * std::round(x / 2.0);
    }
    return std::round(x);
}

// Whole number of a ceiling already taken, refused when it does not fit into 64 bits
// (NaN included).
std::int64_t _to_int64(double whole) {
    constexpr double LIMIT = 9223372036854775808.0; // 2^63
    // The upper bound is excluded because 2^63 is one past the largest 64-bit integer, while -2^63
    // itself fits. The check has to come before the cast, whose result is undefined for a value
    // outside the range.
    if (!(whole >= -LIMIT && whole < LIMIT)) {
        throw std::domain_error("roof calculation: laying step out of range");
    }
    return static_cast<std::int64_t>(whole);
}

// Starting current per metre of a project mark at the lower heating boundary, in A/m: the
// reference breaker current over the first-limit circuit length at that temperature.
double _start_current(std::string_view project_mark, double temp_lower) {
    // Only 10KRL and 15KRL come here, and both have a row.
    const auto row =
        config::len_min_row(config::format_cable_mark(project_mark, config::ROOF_REFERENCE_JACKET))
            .value();
    // A shorter permitted circuit means more current per metre: a 40 A breaker over a limit of 100
    // m would give 0.4 A/m, over 80 m 0.5 A/m.
    return config::ROOF_REFERENCE_BREAKER_CURRENT / config::st_curr(row[0], row[1], temp_lower);
}

// Halves the number until each part fits, with the odd unit going to the first half, so the parts
// add up to the number and their order is fixed. With a threshold of 70, 141 becomes 71 and 70,
// and the 71 becomes 36 and 35: the result is 36, 35, 70.
void _split_into(std::int64_t number, std::int64_t threshold, std::vector<std::int64_t>& out) {
    if (number <= threshold) {
        out.push_back(number);
        return;
    }
    const std::int64_t half = number / 2;
    const std::int64_t rest = number % 2;
    _split_into(half + rest, threshold, out);
    _split_into(half, threshold, out);
}

// The run shared in proportion to the cable parts where rounding each share on its own would
// leave a section nothing or less: every section gets the whole metres of its exact
// share, the metres left over go one each to the largest fractions (the earlier section first on
// equal ones), and the last section also takes the run's fraction of a metre. When some section
// would still get no whole metre, the exact shares are used.
std::vector<double>
_shared_by_largest_remainders(double run_m, const std::vector<std::int64_t>& chunks, double total) {
    const std::size_t n = chunks.size();
    std::vector<double> exact(n);
    std::vector<double> whole(n);
    double given = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        exact[i] = run_m * static_cast<double>(chunks[i]) / total;
        whole[i] = std::floor(exact[i]);
        given += whole[i];
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    // The stable sort is what keeps list order between equal fractions. A plain sort leaves that
    // order open, and the same run could then be cut differently by another standard library.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return exact[a] - whole[a] > exact[b] - whole[b];
    });
    // Each floor drops less than a metre, so fewer metres than sections are normally left over.
    // The test of k against n keeps the index in range even if floating-point error pushes the
    // difference higher.
    const double left_over = std::floor(run_m) - given;
    for (std::size_t k = 0; k < n && static_cast<double>(k) < left_over; ++k) {
        whole[order[k]] += 1.0;
    }
    // Four parts of 50 m of cable on a 2 m run have exact shares of 0.5 m; two would get a whole
    // metre and two nothing, so all four keep 0.5 m instead.
    const bool every_section_gets_a_metre =
        std::all_of(whole.begin(), whole.end(), [](double w) { return w >= 1.0; });
    const std::vector<double>& shares = every_section_gets_a_metre ? whole : exact;

    std::vector<double> lengths;
    lengths.reserve(n);
    double accumulated = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        accumulated += shares[i];
        lengths.push_back(shares[i] * 1000.0);
    }
    // Taking the last length by subtraction makes the sections add up to the run. Eight equal
    // parts of a 12.4 m run have 1.55 m each: the floors give 8 m, the 4 m left over go to the
    // first four, and the result is four sections of 2000 mm, three of 1000 mm and a last one of
    // about 1400 mm.
    lengths.push_back((run_m - accumulated) * 1000.0);
    return lengths;
}

// Section lengths in mm of a run L mm long whose cable needs `initial_cable_length` metres:
// the run is shared out in proportion to the cable parts, whole metres for all but the last
// section, which takes what is left.
std::vector<double> _section_lengths(double run_mm, double initial_cable_length,
                                     std::size_t* chunk_count = nullptr) {
    // Cable that fits one section leaves the run whole and unrounded. This also covers the length
    // of 0 that calc_run passes when the cable gives no power. Because the test is a negation, NaN
    // returns here too and does not reach the integer cast below.
    if (!(initial_cable_length > config::ROOF_SECTION_LIMIT_M)) {
        return {run_mm};
    }
    // Stops infinity before the cast and keeps the number of sections bounded.
    if (!(initial_cable_length <= MAX_CABLE_LENGTH_M)) {
        throw std::domain_error("roof calculation: cable run too long to split");
    }
    // The cast drops a fraction of a metre. With a limit of 70, a length of 70.5 gets past the
    // first test but becomes 70 here, which is a single part, and the run stays in one piece.
    const auto chunks =
        split_chunks(static_cast<std::int64_t>(initial_cable_length), config::ROOF_SECTION_LIMIT_M);
    if (chunk_count != nullptr) {
        *chunk_count = chunks.size();
    }
    std::int64_t total_cable_in_sections = 0;
    for (const auto c : chunks) {
        total_cable_in_sections += c;
    }
    const double run_m = run_mm / 1000.0;
    const auto total = static_cast<double>(total_cable_in_sections);
    std::vector<double> lengths;
    lengths.reserve(chunks.size());
    double accumulated = 0.0;
    bool every_share_positive = true;
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
        // The parts are metres of cable and serve just as weights for the metres of the run. With
        // parts 36, 35 and 70 of 141, a 60 m run gives 15.3 and 14.9, both rounded to 15, and the
        // last section takes the remaining 30 m.
        const double share = _round_half_even(run_m * static_cast<double>(chunks[i]) / total);
        accumulated += share;
        every_share_positive = every_share_positive && share > 0.0;
        lengths.push_back(share * 1000.0);
    }
    const double last = run_m - accumulated;
    // Long narrow runs round too many shares up and leave the last one nothing or less; short
    // wide ones round shares under half a metre to nothing and leave the last one the whole run
    // with its cable far beyond a circuit.
    if (!(every_share_positive && last > 0.0)) {
        // For example, 200 m of cable makes four parts of 50 m. On a 6 m run each share is 1.5 m
        // and rounds to 2, so three sections use up all 6 m and the last has none; the other
        // method gives 2, 2, 1 and 1 m.
        return _shared_by_largest_remainders(run_m, chunks, total);
    }
    lengths.push_back(last * 1000.0);
    return lengths;
}

// "2 автомата", "5 автоматов", "21 автомат".
std::string _breakers_count_text(int n) {
    const int mod100 = n % 100;
    const int mod10 = n % 10;
    const char* ending = "автоматов";
    // Numbers ending in 11 to 14 take the same form as 5, so the last two digits are looked at
    // before the last one: 111 keeps "автоматов", while 121 takes "автомат" and 22 takes
    // "автомата". The count comes from the size of a list, so it is not negative.
    if (mod100 < 11 || mod100 > 14) {
        if (mod10 == 1) {
            ending = "автомат";
        } else if (mod10 >= 2 && mod10 <= 4) {
            ending = "автомата";
        }
    }
    return std::to_string(n) + " " + ending;
}

// Neighbouring sections on one breaker as long as their currents stay within `cap`; a section
// above `cap` on its own. The number of sections on each breaker.
std::vector<int> _groups_within(const std::vector<double>& currents, double cap) {
    std::vector<int> counts;
    double load = 0.0;
    int count = 0;
    for (const double current : currents) {
        // The check for a non-empty group keeps a section that is above the cap by itself from
        // closing an empty breaker before it. With a cap of 40, currents 20, 15, 10, 30 give
        // groups of 2 and 2: adding 10 to 35 would exceed the cap, while 10 + 30 just reaches it.
        if (count > 0 && load + current > cap) {
            counts.push_back(count);
            load = 0.0;
            count = 0;
        }
        load += current;
        ++count;
    }
    // The loop closes a group when the next section does not fit, so the last group is still open
    // here. An empty list of currents gives no groups.
    if (count > 0) {
        counts.push_back(count);
    }
    return counts;
}

// The largest current on one breaker when neighbouring sections are put on the breakers by
// `counts`.
double _heaviest_load(const std::vector<double>& currents, const std::vector<int>& counts) {
    double heaviest = 0.0;
    std::size_t next = 0;
    for (const int count : counts) {
        double load = 0.0;
        // Sections are used up in list order across the breakers, which is why `next` lives
        // outside the outer loop; it also stops the reading if the counts add up to more than
        // there are currents.
        for (int i = 0; i < count && next < currents.size(); ++i, ++next) {
            load += currents[next];
        }
        heaviest = std::max(heaviest, load);
    }
    return heaviest;
}

} // namespace

double calculate_value(std::string_view mark, double temp) {
    // Any other mark gets 0 here, before the catalogue lookup, whose result is dereferenced
    // without a check. calc_run treats a power of 0 as no cable for a roof surface.
    if (mark != config::ROOF_DEFAULT_MARK && mark != config::ROOF_WIDE_PIPE_MARK) {
        return 0.0;
    }
    // Both marks are in the catalogue.
    return config::ROOF_VOLTAGE_FACTOR *
           config::find_power_curve(mark)->selection_line(temp).at(temp);
}

// The parts come back in order and none exceeds the threshold: 200 with a threshold of 70 is
// halved to 100 and 100, then to four parts of 50. A number already within the threshold, zero
// included, comes back as one part.
std::vector<std::int64_t> split_chunks(std::int64_t number, std::int64_t threshold) {
    if (threshold < 1) {
        // Halving never gets below 1, so a smaller threshold would never stop.
        throw std::invalid_argument("split_chunks: threshold must be at least 1");
    }
    std::vector<std::int64_t> out;
    _split_into(number, threshold, out);
    return out;
}

// Takes the first nominal that carries the current, which relies on the list rising: 3300 W at 220
// V is 15 A and gets the first nominal of 15 or more. A current above them all gets the last
// nominal, so the answer alone does not show that one breaker is enough; share_among_breakers
// settles that.
int _pick_breaker(double start_power_w) {
    const double current = start_power_w / config::ROOF_SUPPLY_VOLTAGE;
    for (const int nominal : config::ROOF_BREAKER_NOMINALS) {
        if (nominal >= current) {
            return nominal;
        }
    }
    return config::ROOF_BREAKER_NOMINALS.back();
}

std::vector<double> section_lengths(double run_mm, double initial_cable_length) {
    return _section_lengths(run_mm, initial_cable_length);
}

// Returns how many neighbouring sections go on each breaker, in section order. The counts add up
// to the number of sections and none is zero. An empty result means that nothing is shared out:
// the total fits the largest nominal, or there are fewer than two sections. An even division is
// tried first, and a search for the lightest possible load follows if it overloads a breaker.
std::vector<int> share_among_breakers(const std::vector<double>& section_currents,
                                      double current_a) {
    const double nominal = config::ROOF_BREAKER_NOMINALS.back();
    const std::size_t n = section_currents.size();
    if (!(current_a > nominal) || n <= 1) {
        return {};
    }
    // Current alone may ask for too few breakers, because a section cannot be divided. With a
    // nominal of 40 A and five sections of 25 A, 125 / 40 rounds up to 4, but no two neighbours
    // fit together, so k is 5. Capping k at n means that each breaker can get at least one
    // section.
    const std::size_t k =
        std::min(n, std::max(static_cast<std::size_t>(std::ceil(current_a / nominal)),
                             _groups_within(section_currents, nominal).size()));
    // Equal numbers of sections first, the breakers with one more at the front or at the back
    // (the last section of a run often differs from the others).
    const std::size_t fewer = n / k;
    // Seven sections on three breakers give 2 each with 1 over, so 3, 2, 2 is tried first and 2,
    // 2, 3 after the reversal below.
    const std::size_t with_more = n % k;
    std::vector<int> even(k);
    for (std::size_t b = 0; b < k; ++b) {
        even[b] = static_cast<int>(fewer + (b < with_more ? 1 : 0));
    }
    if (_heaviest_load(section_currents, even) <= nominal) {
        return even;
    }
    std::reverse(even.begin(), even.end());
    if (_heaviest_load(section_currents, even) <= nominal) {
        return even;
    }
    // Otherwise the smallest load per breaker at which neighbouring sections fill no more than
    // `k` breakers; it lies between the even load (or the largest section) and the nominal.
    const double sum = std::accumulate(section_currents.begin(), section_currents.end(), 0.0);
    const double largest = *std::max_element(section_currents.begin(), section_currents.end());
    // No division can do better than the larger of these two values. `high`, in contrast, is known
    // to work: k was chosen so that the groups at the nominal number no more than k, and a higher
    // cap cannot need more groups.
    double low = std::max(largest, sum / static_cast<double>(k));
    double high = std::max(nominal, largest);
    if (_groups_within(section_currents, low).size() <= k) {
        high = low;
    }
    for (int i = 0; i < 100; ++i) {
        // Bisection with `high` as a load that fits k breakers and `low` as one that does not. It
        // ends once no double lies between them, or at once if `low` already fitted; 100 rounds is
        // an upper bound.
        const double middle = low + (high - low) / 2.0;
        if (!(middle > low && middle < high)) {
            break;
        }
        (_groups_within(section_currents, middle).size() <= k ? high : low) = middle;
    }
    // Grouping is done at `high` because that side is known to fit. With a nominal of 40 and
    // currents 10, 10, 10, 10, 35 on two breakers, 3 + 2 loads one with 45 and 2 + 3 with 55; the
    // search starts from 37.5, which needs three groups, and closes in on 40, which gives 4 and 1.
    std::vector<int> counts = _groups_within(section_currents, high);
    // Fewer groups than breakers: the largest groups are split until every breaker has one.
    while (counts.size() < k) {
        const auto largest_group = std::max_element(counts.begin(), counts.end());
        // There are at least k sections, so while groups are fewer than k the largest holds two or
        // more and `half` is at least 1: a group of 5 becomes 3 and 2. Splitting cannot raise a
        // load. The insertion invalidates the iterator, so the subtraction comes first and the
        // largest group is looked up anew in each round.
        const int half = *largest_group / 2;
        *largest_group -= half;
        counts.insert(largest_group + 1, half);
    }
    return counts;
}

// Callers skip this for an empty list. With a largest nominal of 40, counts 2, 2 read "2 автомата
// по 40 А, по 2 секц. на каждый", and counts 3, 2, 2 read "3 автомата по 40 А: 1 по 3 секц., 2 по
// 2 секц.".
std::string breakers_text(const std::vector<int>& sections_per_breaker) {
    const int nominal = config::ROOF_BREAKER_NOMINALS.back();
    std::string out = _breakers_count_text(static_cast<int>(sections_per_breaker.size())) + " по " +
                      std::to_string(nominal) + " А";
    // How many breakers take each number of sections, the larger numbers first.
    std::vector<std::pair<int, int>> by_count;
    for (const int count : sections_per_breaker) {
        const auto it = std::find_if(by_count.begin(), by_count.end(),
                                     [count](const auto& entry) { return entry.first == count; });
        if (it == by_count.end()) {
            by_count.emplace_back(count, 1);
        } else {
            ++it->second;
        }
    }
    // Pairs compare by their first member, the number of sections, and each such number occurs
    // once, so the number of breakers does not influence the order.
    std::sort(by_count.begin(), by_count.end(), std::greater<>());
    if (by_count.size() == 1) {
        return out + ", по " + std::to_string(by_count.front().first) + " секц. на каждый";
    }
    out += ":";
    for (std::size_t i = 0; i < by_count.size(); ++i) {
        out += (i == 0 ? " " : ", ") + std::to_string(by_count[i].second) + " по " +
               std::to_string(by_count[i].first) + " секц.";
    }
    return out;
}

std::string pluralize_sections(int n) {
    // The remainder of a negative number is negative in C++; adding 100 and taking it again brings
    // it into 0 to 99. The result is the whole phrase rather than the noun: 3 gives "Разбито на 3
    // секции", 12 "Разбито на 12 секций", 21 "Разбито на 21 секцию".
    const int mod100 = ((n % 100) + 100) % 100;
    const int mod10 = mod100 % 10;
    const char* ending = "секций";
    if (mod100 >= 11 && mod100 <= 14) {
        ending = "секций";
    } else if (mod10 == 1) {
        ending = "секцию";
    } else if (mod10 >= 2 && mod10 <= 4) {
        ending = "секции";
    }
    return "Разбито на " + std::to_string(n) + " " + ending;
}

namespace {

using trace::Item;
using trace::Step;

// These three helpers name the alternative of the value explicitly, so no conversion picks another
// one. The key is the name under which a sentence refers to the value in braces, so the two have
// to be changed together.
Item real(std::string_view key, double v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<double>, v), unit};
}
Item whole(std::string_view key, std::int64_t v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<std::int64_t>, v), unit};
}
Item text(std::string_view key, std::string v, std::string_view unit = {}) {
    return Item{key, trace::Value(std::in_place_type<std::string>, std::move(v)), unit};
}

// The sentence and values a breaker step gets when the run needs several breakers.
void describe_breakers(std::string& sentence, std::vector<Item>& values, double current,
                       const std::vector<int>& sections_per_breaker) {
    if (sections_per_breaker.empty()) {
        return;
    }
    const int nominal = config::ROOF_BREAKER_NOMINALS.back();
    // Counts breakers by current alone, the same first estimate as in share_among_breakers. When
    // the real number is higher, as with 5 against 4 for five sections of 25 A at a nominal of 40
    // A, the sentence gets the extra clause that explains the difference.
    const auto by_current = static_cast<std::int64_t>(std::ceil(current / nominal));
    const auto breakers = static_cast<std::int64_t>(sections_per_breaker.size());
    values.push_back(real("current", current, "А"));
    values.push_back(whole("by_current", by_current));
    values.push_back(whole("breakers", breakers));
    const std::string share = breakers_text(sections_per_breaker);
    values.push_back(text("share", share));
    sentence += " Ток {current} больше наибольшего номинала " + std::to_string(nominal) +
                " А: ⌈{current} / " + std::to_string(nominal) + "⌉ = {by_current}";
    if (breakers > by_current) {
        sentence += ", но на столько автоматов секции не делятся: один из них нёс бы больше " +
                    std::to_string(nominal) + " А";
    }
    sentence += "; соседние секции на одном автомате — {share}";
    // The list form of the share text ends in "секц." and brings its own full stop, while the form
    // for equal counts ends in a word and needs one.
    if (share.back() != '.') {
        sentence += ".";
    }
}

// One run; with a sink, every step is reported under `run_label` (empty for a segment that is
// one run). `section_currents_out`, when given, receives the starting current in A of every
// section.
models::RoofResultA calc_run(const models::RoofSegment& seg, trace::TraceSink* sink,
                             const std::string& run_label,
                             std::vector<double>* section_currents_out = nullptr) {
    std::string_view project_mark = config::ROOF_DEFAULT_MARK;
    const bool drainage = seg.gutter;
    // A gutter segment is measured along its downpipe and its gutter; length_mm counts for a roof
    // surface alone.
    const double run_mm = drainage ? seg.downpipe_length_mm + seg.gutter_length_mm : seg.length_mm;
    const double threads_multiplier = seg.two_threads ? 2.0 : 1.0;

    double cable_power = 0.0;
    double initial_cable_length = 0.0;
    double largest_diameter = 0.0;
    double heat_loss_total = 0.0;
    if (drainage) {
        largest_diameter = std::max(seg.downpipe_diameter_mm, seg.gutter_diameter_mm);
        // The wider of the two pipes decides, and a diameter equal to the limit already counts as
        // wide. The mark has to be settled before the power and the starting current are looked
        // up, since both depend on it.
        if (largest_diameter >= config::ROOF_WIDE_PIPE_DIAMETER_MM) {
            project_mark = config::ROOF_WIDE_PIPE_MARK;
        }
        cable_power = calculate_value(project_mark, seg.temp);
        // Metres are rounded up before the threads are counted, so both threads get the same whole
        // length: a 12.3 m run with two threads needs 13 × 2 + 1 = 27 m, with an allowance of 1 m.
        initial_cable_length =
            std::ceil(run_mm / 1000.0) * threads_multiplier + config::ROOF_END_ALLOWANCE_M;
    } else {
        cable_power = calculate_value(project_mark, seg.temp);
        // A roof 1 m wide and 10 m long at 150 W/m² needs 1500 W; a cable giving 25 W/m then takes
        // 60 m plus the 1 m allowance, 61 m. Without any power the length stays 0, which avoids
        // the division and leads to one section without a laying step.
        heat_loss_total = (seg.width_mm / 1000.0) * (run_mm / 1000.0) * seg.heat_loss_per_m;
        if (cable_power > 0) {
            initial_cable_length =
                std::ceil(heat_loss_total / cable_power) + config::ROOF_END_ALLOWANCE_M;
        }
    }

    const std::string prefix = run_label.empty() ? std::string() : run_label + ": ";
    // Both steps are reported before the run is split, so they are already in the sink if the
    // split refuses the cable as too long.
    if (sink != nullptr) {
        const std::string mark = config::format_cable_mark(project_mark, config::ROOF_MARK_JACKET);
        if (drainage) {
            sink->add(Step::RoofCable,
                      prefix +
                          "Водосток, наибольший диаметр max({downpipe_diameter_mm}, "
                          "{gutter_diameter_mm}) = {largest_diameter_mm} " +
                          (project_mark == config::ROOF_WIDE_PIPE_MARK ? "не меньше" : "меньше") +
                          " 250 мм — кабель {mark} ({project_mark}); удельная мощность при "
                          "{temp}: {power}.",
                      {real("downpipe_diameter_mm", seg.downpipe_diameter_mm, "мм"),
                       real("gutter_diameter_mm", seg.gutter_diameter_mm, "мм"),
                       real("largest_diameter_mm", largest_diameter, "мм"),
                       text("project_mark", std::string(project_mark)), text("mark", mark),
                       real("temp", seg.temp, "°C"), real("power", cable_power, "Вт/м")});
            sink->add(Step::RoofLength,
                      prefix +
                          "Длина трассы {downpipe_length_mm} + {gutter_length_mm} = "
                          "{run_mm}; кабель ⌈{run_mm} / 1000⌉ × {threads} + 1 = "
                          "{initial_cable_length} (" +
                          (seg.two_threads ? "с возвратом, 2 нитки" : "без возврата, 1 нитка") +
                          ").",
                      {real("downpipe_length_mm", seg.downpipe_length_mm, "мм"),
                       real("gutter_length_mm", seg.gutter_length_mm, "мм"),
                       real("run_mm", run_mm, "мм"), real("threads", threads_multiplier),
                       real("initial_cable_length", initial_cable_length, "м")});
        } else {
            sink->add(Step::RoofCable,
                      prefix + "Кровля обогревается кабелем {mark} ({project_mark}); удельная "
                               "мощность при {temp}: {power}.",
                      {text("project_mark", std::string(project_mark)), text("mark", mark),
                       real("temp", seg.temp, "°C"), real("power", cable_power, "Вт/м")});
            sink->add(Step::RoofLength,
                      prefix + "Потребная мощность {width_mm} × {length_mm} × "
                               "{heat_loss_per_m} = {heat_loss_total}; кабель "
                               "⌈{heat_loss_total} / {power}⌉ + 1 = {initial_cable_length}.",
                      {real("width_mm", seg.width_mm, "мм"), real("length_mm", seg.length_mm, "мм"),
                       real("heat_loss_per_m", seg.heat_loss_per_m, "Вт/м²"),
                       real("heat_loss_total", heat_loss_total, "Вт"),
                       real("power", cable_power, "Вт/м"),
                       real("initial_cable_length", initial_cable_length, "м")});
        }
    }

    std::size_t chunk_count = 0;
    const std::vector<double> sections =
        _section_lengths(run_mm, initial_cable_length, sink != nullptr ? &chunk_count : nullptr);
    // The starting current is taken at the lower heating boundary, while the power per metre above
    // is taken at `temp`; the two temperatures must not be swapped.
    const double start_current_val = _start_current(project_mark, seg.temp_lower);

    double total_cable_length = 0.0;
    double total_nominal_kw = 0.0;
    double total_start_kw = 0.0;
    bool step_known = false;
    std::int64_t laying_step = 0;
    double first_cable = 0.0;
    double first_denominator = 0.0;
    std::vector<double> section_currents;
    section_currents.reserve(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const double s = sections[i];
        double section_cable_length = 0.0;
        if (drainage) {
            // Each section is rounded up and given its own end allowance, so the total can exceed
            // the first estimate. A 100 m drain with two threads is estimated at 201 m; it splits
            // into four sections of 25 m, each taking 25 × 2 + 1 = 51 m, 204 m in all.
            section_cable_length =
                std::ceil(s / 1000.0) * threads_multiplier + config::ROOF_END_ALLOWANCE_M;
        } else {
            const double heat_loss_section =
                (seg.width_mm / 1000.0) * (s / 1000.0) * seg.heat_loss_per_m;
            if (cable_power > 0) {
                section_cable_length =
                    std::ceil(heat_loss_section / cable_power) + config::ROOF_END_ALLOWANCE_M;
            }
        }
        if (i == 0) {
            // The step is the area of the section divided by the cable left after one pass along
            // its length. With a section 10000 mm long and 1000 mm wide and 61 m of cable, 10000 ×
            // 1000 / (61000 − 10000) is 196.08, rounded up to 197 mm. Cable no longer than the
            // section would make the divisor zero or negative, so the step then stays unknown.
            const double denominator = section_cable_length * 1000.0 - s;
            first_cable = section_cable_length;
            first_denominator = denominator;
            if (denominator > 0) {
                laying_step = _to_int64(std::ceil(s * seg.width_mm / denominator));
                step_known = true;
            }
        }
        total_cable_length += section_cable_length;
        total_nominal_kw += cable_power * section_cable_length / 1000.0;
        total_start_kw +=
            start_current_val * section_cable_length * config::ROOF_SUPPLY_VOLTAGE / 1000.0;
        section_currents.push_back(start_current_val * section_cable_length);
    }
    // Converts the summed power back to amperes, which matches the sum of the section currents
    // apart from floating-point error.
    const double start_current_total = total_start_kw * 1000.0 / config::ROOF_SUPPLY_VOLTAGE;
    std::vector<int> sections_per_breaker =
        share_among_breakers(section_currents, start_current_total);

    if (sink != nullptr) {
        // Reading the first and last section needs no check, since _section_lengths returns at
        // least one. The sentences below spell the limit out as 70 м instead of reading it from
        // the configuration, so the two have to change together.
        std::vector<Item> values{real("initial_cable_length", initial_cable_length, "м"),
                                 whole("sections", static_cast<std::int64_t>(sections.size())),
                                 real("first_section_mm", sections.front(), "мм"),
                                 real("first_section_cable", first_cable, "м"),
                                 real("length", total_cable_length, "м")};
        std::string sentence = prefix;
        if (sections.size() > 1) {
            values.push_back(real("last_section_mm", sections.back(), "мм"));
            sentence += "Кабель {initial_cable_length} длиннее 70 м: делится пополам до частей не "
                        "длиннее 70 м — {sections} секц.; трасса делится пропорционально, первая "
                        "секция {first_section_mm} с кабелем {first_section_cable}, последняя "
                        "{last_section_mm}. Кабель каждой секции заново округляется вверх с "
                        "запасом 1 м; всего {length}.";
        } else {
            sentence += "Кабель {initial_cable_length} не длиннее 70 м: одна секция "
                        "{first_section_mm}, кабель {length}.";
        }
        sink->add(Step::RoofSections, std::move(sentence), std::move(values));
        if (drainage) {
            sink->add(Step::LayingStep,
                      prefix + "У водостока кабель идёт вдоль трассы, шага укладки нет.",
                      {text("laying_step", std::string(NO_VALUE))});
        } else if (step_known && laying_step != 0) {
            sink->add(Step::LayingStep,
                      prefix + "Шаг укладки по первой секции: ⌈{first_section_mm} × {width_mm} / "
                               "({first_section_cable} × 1000 − {first_section_mm})⌉ = "
                               "{laying_step}.",
                      {real("first_section_mm", sections.front(), "мм"),
                       real("width_mm", seg.width_mm, "мм"),
                       real("first_section_cable", first_cable, "м"),
                       real("denominator", first_denominator, "мм"),
                       whole("laying_step", laying_step, "мм")});
        } else {
            sink->add(Step::LayingStep,
                      prefix + "Кабеля первой секции не больше её длины, шаг укладки не "
                               "определяется.",
                      {text("laying_step", std::string(NO_VALUE))});
        }
    }

    std::vector<std::string> notes;
    if (sections.size() > 1) {
        notes.push_back(pluralize_sections(static_cast<int>(sections.size())));
    }
    if (!drainage && step_known) {
        notes.push_back("Шаг: " + std::to_string(laying_step) + " мм");
    }
    if (drainage) {
        notes.emplace_back(seg.two_threads ? WITH_RETURN : WITHOUT_RETURN);
    }
    if (!sections_per_breaker.empty()) {
        notes.push_back(breakers_text(sections_per_breaker));
    }
    // The notes are joined in the order they were added: division, laying step, return, breakers.
    // A drain in four sections with two threads reads "Разбито на 4 секции, С возвратом (2
    // нитки)".
    std::string opt_note;
    for (const auto& note : notes) {
        if (!opt_note.empty()) {
            opt_note += ", ";
        }
        opt_note += note;
    }

    models::RoofResultA r;
    r.success = true;
    r.mark = config::format_cable_mark(project_mark, config::ROOF_MARK_JACKET);
    r.length = total_cable_length;
    r.power = cable_power;
    // This is the nominal output of the cable laid, in watts, and not the heat the surface asks
    // for; rounding and end allowances make the two differ.
    r.heat = total_nominal_kw * 1000.0;
    // Chosen from the unrounded starting power of the whole run. When the current exceeds the
    // largest nominal, this holds that nominal and sections_per_breaker tells how two or more
    // sections are shared out.
    r.breaker = _pick_breaker(total_start_kw * 1000.0);
    r.cabinet = total_nominal_kw;
    r.sections = static_cast<int>(sections.size());
    r.loss = 0.0;
    r.loss_lin = seg.heat_loss_per_m;
    r.opt_note = notes.empty() ? std::string(NO_VALUE) : opt_note;
    // A width of 0 gives a step of 0, which is shown as the dash as well.
    if (step_known && laying_step != 0) {
        r.laying_step = laying_step;
    } else {
        r.laying_step = std::string(NO_VALUE);
    }
    // Both powers are rounded up to hundredths of a kilowatt, so 3.301 becomes 3.31. `heat` and
    // `cabinet` keep the unrounded nominal total.
    r.power_nominal_kw = std::ceil(total_nominal_kw * 100) / 100;
    r.power_start_kw = std::ceil(total_start_kw * 100) / 100;
    if (sink != nullptr) {
        std::string sentence =
            prefix + "Пусковой ток на метр кабеля при {temp_lower}: {start_current}; пусковая "
                     "мощность по секциям {start_current} × {length} × 220 / 1000 = "
                     "{total_start_kw}, округлено вверх {power_start_kw}; номинальная "
                     "мощность {power_nominal_kw}. Ток {total_start_kw} × 1000 / 220 — "
                     "автомат {breaker}.";
        std::vector<Item> values{real("start_current", start_current_val, "А/м"),
                                 real("temp_lower", seg.temp_lower, "°C"),
                                 real("length", r.length, "м"),
                                 real("total_start_kw", total_start_kw, "кВт"),
                                 real("power_start_kw", r.power_start_kw, "кВт"),
                                 real("power_nominal_kw", r.power_nominal_kw, "кВт"),
                                 whole("breaker", r.breaker, "А")};
        describe_breakers(sentence, values, start_current_total, sections_per_breaker);
        sink->add(Step::RoofBreaker, std::move(sentence), std::move(values));
    }
    // Handed over last, because the notes and the breaker step above still read the list.
    r.sections_per_breaker = std::move(sections_per_breaker);
    if (section_currents_out != nullptr) {
        *section_currents_out = std::move(section_currents);
    }
    return r;
}

} // namespace

// Calculates the segment exactly as given: downpipe_count is not looked at, so a gutter is taken
// with one downpipe length and further downpipes are not added.
models::RoofResultA calc(const models::RoofSegment& seg) {
    return calc_run(seg, nullptr, {});
}

models::RoofSegment calculation_input(const models::RoofSegment& seg) {
    // A drainage without downpipes has no downpipe to heat, whatever length is still in its
    // field. The project keeps that length: a later count of 1 finds it again.
    models::RoofSegment used = seg;
    if (used.downpipe_count == 0) {
        used.downpipe_length_mm = 0;
    }
    return used;
}

// Describes a downpipe as a gutter segment whose gutter has no length, so that calc_run takes its
// drainage path. The gutter diameter of 1 lets the downpipe decide the cable mark, and the width
// of 0 rules out a laying step. The heat loss does not enter the cable length of a drain.
models::RoofSegment extra_downpipe_run(const models::RoofSegment& seg) {
    return {
        .name = seg.name,
        .gutter = true,
        .width_mm = 0,
        .length_mm = 0,
        .downpipe_diameter_mm = seg.downpipe_diameter_mm,
        .downpipe_length_mm = seg.downpipe_length_mm,
        .gutter_diameter_mm = 1,
        .gutter_length_mm = 0,
        .heat_loss_per_m = 300.0,
        .temp = seg.temp,
        .temp_lower = seg.temp_lower,
        .two_threads = seg.two_threads,
    };
}

models::RoofResult perform_calculation(const models::RoofSegment& seg) {
    return perform_calculation(seg, nullptr);
}

// One run returns its own result with numeric length and power. Several downpipes return a summed
// result in which these are texts, because the runs may use different cable marks that cannot be
// added together. With three downpipes the extra run is calculated once and added twice, then the
// gutter with the first downpipe is added.
models::RoofResult perform_calculation(const models::RoofSegment& entered, trace::TraceSink* sink) {
    const models::RoofSegment seg = calculation_input(entered);
    if (seg.downpipe_count <= 1) {
        return calc_run(seg, sink, {});
    }

    // Every downpipe beyond the first is a run of its own along one downpipe; the segment
    // itself covers the gutter and the first downpipe and comes last.
    const models::RoofSegment extra = extra_downpipe_run(seg);
    // All extra runs are alike, so one result serves them all; it is still added once per run
    // so the sums come out exactly as run-by-run addition gives them.
    const int extra_runs = seg.downpipe_count - 1;
    std::vector<double> extra_currents;
    std::vector<double> own_currents;
    const models::RoofResultA extra_result = calc_run(
        extra, sink,
        extra_runs == 1 ? std::string("Водосточная труба 2")
                        : "Водосточные трубы 2–" + std::to_string(seg.downpipe_count) + " (каждая)",
        &extra_currents);
    const models::RoofResultA own_result =
        calc_run(seg, sink, "Желоб и водосточная труба 1", &own_currents);

    struct MarkTotals {
        std::string mark;
        double length;
        double power;
    };
    // Totals per cable mark in the order the marks first appear. A wide gutter can need another
    // mark than the further downpipes: two of those with 21 m each and a gutter run of 41 m give
    // 42 and 41, later joined by a slash.
    std::vector<MarkTotals> marks;
    models::RoofResultB agg;
    agg.success = true;
    agg.loss_lin = seg.heat_loss_per_m;
    agg.laying_step = std::string(NO_VALUE);
    std::int64_t sections = 0;

    auto add_run = [&](const models::RoofResultA& r, const std::string& label) {
        if (sink != nullptr) {
            sink->add(Step::DrainRun,
                      label + ": кабель {mark}, {length}, {sections} секц., пусковая мощность "
                              "{power_start_kw}, номинальная {heat}.",
                      {text("run", label), text("mark", r.mark), real("length", r.length, "м"),
                       whole("sections", r.sections),
                       real("power_start_kw", r.power_start_kw, "кВт"),
                       real("heat", r.heat, "Вт")});
        }
        auto it = std::find_if(marks.begin(), marks.end(),
                               [&](const MarkTotals& m) { return m.mark == r.mark; });
        if (it == marks.end()) {
            marks.push_back({r.mark, r.length, r.power});
        } else {
            it->length += r.length;
            // Power is per metre of cable, so it is replaced and not summed like the length.
            it->power = r.power;
        }
        agg.heat += r.heat;
        agg.cabinet += r.cabinet;
        agg.power_nominal_kw += r.heat / 1000;
        // Adds starting powers that each run has already rounded up: three runs of 1.234 kW count
        // as 1.24 each and give 3.72, not 3.71. The nominal power above is summed from the
        // unrounded heat.
        agg.power_start_kw += r.power_start_kw;
        sections += r.sections;
        agg.loss += r.loss;
    };
    for (int i = 0; i < extra_runs; ++i) {
        // Numbering starts at 2 because the first downpipe belongs to the gutter run. The label is
        // built just for the trace.
        add_run(extra_result,
                sink != nullptr ? "Водосточная труба " + std::to_string(i + 2) : std::string());
    }
    add_run(own_result,
            sink != nullptr ? std::string("Желоб и водосточная труба 1") : std::string());
    // The number of downpipes times the sections of each can exceed an int, so the sum is kept in
    // 64 bits and checked before it is narrowed.
    if (sections > std::numeric_limits<int>::max()) {
        throw std::domain_error("roof calculation: too many sections");
    }
    agg.sections = static_cast<int>(sections);

    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::string sep = i == 0 ? "" : "/";
        agg.mark += sep + marks[i].mark;
        agg.length += sep + numfmt::shortest(marks[i].length);
        agg.power += sep + numfmt::fixed_grouped(marks[i].power, 2);
    }
    agg.breaker = _pick_breaker(agg.power_start_kw * 1000.0);
    // The sections in the order the runs were added up: the further downpipes, then the gutter
    // with the first one.
    const double start_current_total = agg.power_start_kw * 1000.0 / config::ROOF_SUPPLY_VOLTAGE;
    // The list holds an entry for each section of each run, so it is built just when one breaker
    // is not enough. Its order matters, since share_among_breakers puts neighbours together.
    if (start_current_total > config::ROOF_BREAKER_NOMINALS.back()) {
        std::vector<double> currents;
        currents.reserve(extra_currents.size() * static_cast<std::size_t>(extra_runs) +
                         own_currents.size());
        for (int i = 0; i < extra_runs; ++i) {
            currents.insert(currents.end(), extra_currents.begin(), extra_currents.end());
        }
        currents.insert(currents.end(), own_currents.begin(), own_currents.end());
        agg.sections_per_breaker = share_among_breakers(currents, start_current_total);
    }
    agg.opt_note = "Разбито на " + std::to_string(agg.sections) + " секц., " +
                   std::string(seg.two_threads ? WITH_RETURN : WITHOUT_RETURN);
    if (!agg.sections_per_breaker.empty()) {
        agg.opt_note += ", " + breakers_text(agg.sections_per_breaker);
    }
    // The closing step comes after the joined texts, the breaker and the sharing are settled,
    // since it reports all of them.
    if (sink != nullptr) {
        std::string sentence =
            "Всего по водостоку: кабель {mark}, длина {length}, удельная мощность {power}, "
            "{sections} секц.; пусковая мощность {power_start_kw} — ток {power_start_kw} × "
            "1000 / 220, автомат {breaker}.";
        std::vector<Item> values{text("mark", agg.mark),
                                 text("length", agg.length, "м"),
                                 text("power", agg.power, "Вт/м"),
                                 whole("sections", agg.sections),
                                 real("power_start_kw", agg.power_start_kw, "кВт"),
                                 real("power_nominal_kw", agg.power_nominal_kw, "кВт"),
                                 whole("breaker", agg.breaker, "А")};
        describe_breakers(sentence, values, start_current_total, agg.sections_per_breaker);
        sink->add(Step::RoofTotal, std::move(sentence), std::move(values));
    }
    return agg;
}

} // namespace fervandix::roof_calculation
