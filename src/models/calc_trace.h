#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// How a result was reached: the pipe and roof calculations, given a sink, report every step they
// take with the numbers it used and produced. The numbers are the calculation's own variables,
// copied as they are; nothing is worked out a second time for the trace.
namespace fervandix::trace {

// The kinds of step, in the order of STEP_NAMES.
enum class Step {
    Lambda,         // insulation conductivity, corrected or not
    HeatLoss,       // heat loss of the segment with the formula's values
    Families,       // cable families admitted and excluded
    Selection,      // requirement per strand and the marks tried up to the chosen one
    Rating,         // rated power of the chosen mark
    SectionCable,   // consumption and cable length of one section
    Split,          // one splitting attempt: section counts tried, the limit decisive
    Alternative,    // one alternative of the search: its cable and why taken or rejected
    Exposure,       // the raised exposure temperatures tried when nothing else works
    Totals,         // the result's figures for all sections
    Breaker,        // starting current, design current and nominal of the breaker
    Cabinet,        // power of the cabinet
    Failure,        // no solution
    RoofCable,      // roof: the cable and its power
    RoofLength,     // roof: the cable length of a run
    RoofSections,   // roof: the circuits of a run
    LayingStep,     // roof: the step between loops
    RoofBreaker,    // roof: starting power and breaker of a run
    DrainRun,       // drainage: one run (gutter and first downpipe, or a further downpipe)
    RoofTotal,      // drainage: the figures over all runs
    CircuitBreaker, // the cabinet: one heating circuit's starting current, breaker and phase
};

inline constexpr std::array<std::string_view, 21> STEP_NAMES{
    "lambda",    "heat_loss",   "families",        "selection",     "rating",      "section_cable",
    "split",     "alternative", "exposure",        "totals",        "breaker",     "cabinet",
    "failure",   "roof_cable",  "roof_length",     "roof_sections", "laying_step", "roof_breaker",
    "drain_run", "roof_total",  "circuit_breaker",
};

std::string_view step_name(Step step);

// A number (real or whole), a text, or no value.
using Value = std::variant<std::monostate, double, std::int64_t, std::string>;

struct Item {
    std::string_view key; // fixed ASCII name
    Value value;
    std::string_view unit; // shown after the value ("Вт", "°C"); may be empty
};

struct TraceStep {
    Step step{};
    // Russian sentence; "{key}" stands for the value of that key, formatted for the reader.
    std::string text;
    std::vector<Item> values;

    // The item of `key`, or nullptr.
    const Item* find(std::string_view key) const;
    // The number of `key` as a real, or nothing when the key is missing or holds no number.
    std::optional<double> number(std::string_view key) const;
    // The text of `key`, or nothing when the key is missing or holds no text.
    std::optional<std::string> text_of(std::string_view key) const;
};

// Collects the steps of one calculation, in the order they were taken.
class TraceSink {
  public:
    void add(Step step, std::string text, std::vector<Item> values);
    // Appends steps recorded elsewhere (kept aside until the calculation knew it needed them).
    void append(std::vector<TraceStep> steps);

    const std::vector<TraceStep>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }
    void clear() { steps_.clear(); }

  private:
    std::vector<TraceStep> steps_;
};

// Text of one value for the reader: the input fields' decimals for the segment's own fields, the
// result panel's form for its figures (two decimals grouped for powers and losses, the shortest
// form for lengths, whole numbers for the breaker), two decimals otherwise; a text as it is;
// then the unit. No value reads "—".
std::string format_value(const Item& item);

using Formatter = std::function<std::string(const Item&)>;

// The step's sentence with every "{key}" replaced by the formatted value; an unknown key stays
// as written.
std::string render_text(const TraceStep& step, const Formatter& format = format_value);

// All steps as plain text, one numbered line per step.
std::string render_plain(const std::vector<TraceStep>& steps,
                         const Formatter& format = format_value);

} // namespace fervandix::trace
