#pragma once

#include <string>
#include <string_view>

// UTF-8 text helpers shared by the calculation core, the command-line tool and the windows, so
// that every "trimmed and lower-cased" comparison of names, materials and jackets agrees.
namespace fervandix::text {

// Removes leading and trailing white space: ASCII space, tab, CR, LF, VT, FF and the Unicode
// spaces U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
std::string trim(std::string_view s);

// Lower-cases ASCII letters and the Cyrillic capitals U+0400..U+042F (Ё included) and
// U+0460..U+04FF pairs; every other code point is copied unchanged. Invalid UTF-8 bytes are
// copied as they are.
std::string to_lower(std::string_view s);

// Upper-cases ASCII letters and Cyrillic small letters, the inverse of to_lower.
std::string to_upper(std::string_view s);

// trim() followed by to_lower(): the canonical key for case-insensitive comparisons.
std::string trim_lower(std::string_view s);

// True when a and b are equal after trim_lower().
bool equal_folded(std::string_view a, std::string_view b);

// True when s is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

// True when s holds a control character: C0 (U+0000..U+001F), DEL (U+007F) or C1
// (U+0080..U+009F). A segment name carries into window titles, lists, file names and documents,
// where none of them has a place, so project files refuse such names.
bool has_control_character(std::string_view s);

// s with every tab and line break (LF, CR, CR LF taken as one, VT, FF, U+0085) replaced by a
// space and every other control character of has_control_character() dropped; everything else
// is copied unchanged. What a name field makes of typed or pasted text, so that a name the window
// accepts is one a project file takes.
std::string without_control_characters(std::string_view s);

// The Russian word form that goes with the count `n`: `one` for 1, 21, 101 ("участок"), `few`
// for 2-4, 22-24 ("участка"), `many` for 0, 5-20, 25-30 and every 11-14 ("участков").
std::string_view plural(long long n, std::string_view one, std::string_view few,
                        std::string_view many);

} // namespace fervandix::text
