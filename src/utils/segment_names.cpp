#include "utils/segment_names.h"

#include "utils/text_utils.h"

#include <algorithm>
#include <set>

namespace fervandix::names {
namespace {

constexpr std::string_view DEFAULT_PREFIX = "Участок ";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

// Digits without leading zeros ("0" stays "0"), so that numbers of any length compare as text.
std::string canonical_number(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(digits.substr(first));
}

bool number_less(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string increment(std::string n) {
    for (auto it = n.rbegin(); it != n.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return n;
        }
        *it = '0';
    }
    return "1" + n;
}

// The run of ASCII digits at the end of s (empty when s does not end in a digit).
std::string_view trailing_digits(std::string_view s) {
    std::size_t start = s.size();
    while (start > 0 && is_digit(s[start - 1]))
        --start;
    return s.substr(start);
}

// A whole decimal number with optional sign and surrounding white space, as canonical digits of a
// positive value; nothing for anything else or for values below 1.
std::optional<std::string> positive_integer(std::string_view text) {
    const std::string t = text::trim(text);
    std::string_view v = t;
    bool negative = false;
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (!all_digits(v))
        return std::nullopt;
    std::string n = canonical_number(v);
    if (negative || n == "0")
        return std::nullopt;
    return n;
}

// The smallest number from 1 upwards that is not in `used` (canonical digit strings).
std::string smallest_free(const std::set<std::string>& used) {
    std::string n = "1";
    while (used.count(n) != 0)
        n = increment(n);
    return n;
}

std::string replace_all(std::string s, std::string_view what) {
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos)) {
        s.erase(pos, what.size());
    }
    return s;
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// `number` written with at least `width` digits (leading zeros), as "010" keeps its zeros.
std::string padded(const std::string& number, std::size_t width) {
    return number.size() < width ? std::string(width - number.size(), '0') + number : number;
}

} // namespace

namespace {

// prefix + number, counting the number up until no stored name takes the result (letter case
// and surrounding blanks ignored, as the name check compares).
std::string first_free(const std::string& prefix, std::string number, std::size_t width,
                       const std::vector<std::string>& names) {
    std::set<std::string> taken;
    for (const auto& name : names)
        taken.insert(text::trim_lower(name));
    std::string candidate = prefix + padded(number, width);
    while (taken.count(text::trim_lower(candidate)) != 0) {
        number = increment(number);
        candidate = prefix + padded(number, width);
    }
    return candidate;
}

} // namespace

std::string default_segment_name(std::size_t segment_count) {
    return std::string(DEFAULT_PREFIX) + std::to_string(segment_count + 1);
}

std::string name_or_default(std::string_view entered, std::size_t segment_count) {
    std::string name = text::trim(entered);
    return name.empty() ? default_segment_name(segment_count) : name;
}

std::string propose_segment_name(std::string_view current, const std::vector<std::string>& names) {
    if (current.empty() || starts_with(current, DEFAULT_PREFIX)) {
        std::set<std::string> used;
        for (const auto& name : names) {
            if (!starts_with(name, DEFAULT_PREFIX))
                continue;
            if (auto n = positive_integer(replace_all(name, DEFAULT_PREFIX)))
                used.insert(*n);
        }
        return std::string(DEFAULT_PREFIX) + smallest_free(used);
    }

    std::string base = text::trim(current);
    if (all_digits(base)) {
        const std::string value = canonical_number(base);
        std::set<std::string> used;
        for (const auto& name : names) {
            const bool same_number = all_digits(name) && canonical_number(name) == value;
            if (!starts_with(name, base) && !same_number)
                continue;
            const auto tail = trailing_digits(name);
            if (!tail.empty())
                used.insert(canonical_number(tail));
        }
        return base + " " + smallest_free(used);
    }

    // A name ending in digits continues its number ("L-010" → "L-011", "Т1-01" → "Т1-02").
    const std::string_view tail = trailing_digits(base);
    if (!tail.empty()) {
        const std::string prefix = base.substr(0, base.size() - tail.size());
        // " N" after a word: the word alone is the series' first member, as "Линия" is for
        // "Линия 2".
        const std::string stem = text::trim(prefix);
        const bool spaced = stem.size() < prefix.size() && !stem.empty();
        std::string max_num = "0";
        for (const auto& name : names) {
            std::string candidate;
            if (spaced && name == stem) {
                candidate = "1";
            } else if (starts_with(name, prefix) &&
                       all_digits(std::string_view(name).substr(prefix.size()))) {
                candidate = canonical_number(std::string_view(name).substr(prefix.size()));
            } else {
                continue;
            }
            if (number_less(max_num, candidate))
                max_num = candidate;
        }
        return first_free(prefix, increment(max_num), tail.size(), names);
    }

    std::string max_num = "0";
    for (const auto& name : names) {
        std::string candidate;
        if (name == base) {
            candidate = "1";
        } else if (starts_with(name, base + " ")) {
            const auto digits = trailing_digits(name);
            if (digits.empty())
                continue;
            candidate = canonical_number(digits);
        } else {
            continue;
        }
        if (number_less(max_num, candidate))
            max_num = candidate;
    }
    return first_free(base + " ", increment(max_num), 0, names);
}

std::string next_free_name(std::string_view name, const std::vector<std::string>& names) {
    const std::string base = text::trim(name);
    const std::string_view tail = trailing_digits(base);
    if (tail.empty())
        return first_free(base + " ", "2", 0, names);
    return first_free(base.substr(0, base.size() - tail.size()), increment(canonical_number(tail)),
                      tail.size(), names);
}

bool is_name_taken(std::string_view name, const std::vector<std::string>& names,
                   std::optional<std::size_t> exclude) {
    const std::string key = text::trim_lower(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (exclude && *exclude == i)
            continue;
        if (text::trim_lower(names[i]) == key)
            return true;
    }
    return false;
}

std::string duplicate_name_text(std::string_view name) {
    return "Участок с названием «" + std::string(name) + "» уже существует.";
}

} // namespace fervandix::names
