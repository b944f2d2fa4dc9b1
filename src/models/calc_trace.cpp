/*
 * Stores the steps of a calculation and turns them into readable text. A sink collects steps in
 * order, each with a text template and the items it mentions. Rendering walks a template, looks up
 * each key in braces among the step's items and passes the item to a formatter supplied by the
 * caller. The lookup methods give typed access to the same items without going through text.
 */
#include "models/calc_trace.h"

#include "models/input_fields.h"
#include "utils/number_format.h"

#include <algorithm>

namespace fervandix::trace {

// The enum value serves directly as the index, so STEP_NAMES has to follow the order of Step and
// have an entry for each value.
std::string_view step_name(Step step) {
    return STEP_NAMES[static_cast<std::size_t>(step)];
}

// The first item with the key wins if it occurs twice. The pointer leads into values and is valid
// only until that vector changes.
const Item* TraceStep::find(std::string_view key) const {
    const auto it =
        std::find_if(values.begin(), values.end(), [&](const Item& i) { return i.key == key; });
    return it == values.end() ? nullptr : &*it;
}

// Whole numbers are widened to double. A text or an empty value gives nothing, just as a missing
// key does, so callers cannot tell these cases apart.
std::optional<double> TraceStep::number(std::string_view key) const {
    const Item* item = find(key);
    if (item == nullptr) {
        return std::nullopt;
    }
    if (const auto* real = std::get_if<double>(&item->value)) {
        return *real;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&item->value)) {
        return static_cast<double>(*whole);
    }
    return std::nullopt;
}

// Returns stored texts only; a number under the key is not converted and gives nothing.
std::optional<std::string> TraceStep::text_of(std::string_view key) const {
    const Item* item = find(key);
    if (item == nullptr) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&item->value)) {
        return *text;
    }
    return std::nullopt;
}

void TraceSink::add(Step step, std::string text, std::vector<Item> values) {
    steps_.push_back(TraceStep{step, std::move(text), std::move(values)});
}

// Adds the steps behind those already held, in their own order, by moving each one out of the
// vector taken by value.
void TraceSink::append(std::vector<TraceStep> steps) {
    for (auto& s : steps) {
        steps_.push_back(std::move(s));
    }
}

namespace {

// Decimals of a segment field as the input pages show it, or nothing for any other key.
std::optional<int> field_decimals(std::string_view key) {
    // Pipe fields are searched first, so a key present in both tables takes the pipe table's
    // decimals.
    for (const auto& f : models::PIPE_FIELDS) {
        if (f.key == key) {
            return f.decimals;
        }
    }
    for (const auto& f : models::ROOF_FIELDS) {
        if (f.key == key) {
            return f.decimals;
        }
    }
    return std::nullopt;
}

bool one_of(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

// The rules depend on the key and are tried from top to bottom, so a key named in the lists here
// overrides the decimals of the field tables. They apply to reals only; texts and whole numbers
// are written as they are. An empty value returns the dash at once, without its unit.
std::string format_value(const Item& item) {
    std::string number;
    if (std::holds_alternative<std::monostate>(item.value)) {
        return "—";
    }
    if (const auto* text = std::get_if<std::string>(&item.value)) {
        number = *text;
    } else if (const auto* whole = std::get_if<std::int64_t>(&item.value)) {
        number = std::to_string(*whole);
    } else if (const auto* real = std::get_if<double>(&item.value)) {
        const double v = *real;
        if (one_of(item.key,
                   {"loss", "loss_lin", "power_per_meter", "heat_power", "power", "heat"})) {
            number = numfmt::fixed_grouped(v, 2);
        } else if (one_of(item.key, {"length_total", "length"})) {
            number = numfmt::shortest(v);
        } else if (one_of(item.key, {"lambda", "start_current", "r_ins", "r_out"})) {
            // Corrected conductivities and currents per metre are small: two decimals hide them.
            number = numfmt::fixed(v, 4);
        } else if (item.key == "slope") {
            number = numfmt::shortest(v);
        } else if (const auto decimals = field_decimals(item.key)) {
            number = numfmt::fixed(v, *decimals);
        } else {
            // A real whose key no rule knows gets two decimals.
            number = numfmt::fixed(v, 2);
        }
    }
    if (item.unit.empty()) {
        return number;
    }
    return number + " " + std::string(item.unit);
}

// Replaces each "{key}" with the formatted item. With only "a" known and formatted as "5 мм", "{a}
// и {b}" becomes "5 мм и {b}": an unknown key stays visible with its braces. Inserted text is not
// scanned again, so braces inside a value do no harm.
std::string render_text(const TraceStep& step, const Formatter& format) {
    const std::string& text = step.text;
    std::string out;
    out.reserve(text.size() + 32);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('{', pos);
        if (open == std::string::npos) {
            break;
        }
        // The first closing brace ends the key. When there is none, the loop stops with pos
        // unmoved, so the text from there on is kept literally.
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) {
            break;
        }
        out.append(text, pos, open - pos);
        const std::string_view key(text.data() + open + 1, close - open - 1);
        if (const Item* item = step.find(key)) {
            out += format(*item);
        } else {
            out.append(text, open, close - open + 1);
        }
        pos = close + 1;
    }
    // Adds what follows the last placeholder, which is the whole text when there was none and
    // nothing when pos has reached the end.
    out.append(text, pos, std::string::npos);
    return out;
}

// Numbers the steps from 1 by their place in the list and ends each with a line break. No steps
// give an empty string.
std::string render_plain(const std::vector<TraceStep>& steps, const Formatter& format) {
    std::string out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        out += std::to_string(i + 1) + ". " + render_text(steps[i], format) + "\n";
    }
    return out;
}

} // namespace fervandix::trace
