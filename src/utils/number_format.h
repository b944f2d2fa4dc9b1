#pragma once

#include <string>
#include <string_view>

// Number-to-text helpers used wherever a number is shown to the user or written to a document.
namespace fervandix::numfmt {

// Shortest text that reads back as the same double, always with a decimal point or an exponent:
// 96.0, 12.5, 0.0001, 1e-05, 1e+16, -0.0, nan, inf. Plain notation for decimal exponents -4..15,
// scientific notation with a sign and at least two exponent digits outside that range.
std::string shortest(double value);

// Fixed-point text with the given number of decimals (0..17), rounding the exact binary value
// of `value`; exact ties go to the even digit. fixed(2.675, 2) == "2.67" (2.675 is below the tie
// in binary), fixed(0.125, 2) == "0.12", fixed(2.5, 0) == "2". Negative zero after rounding is
// written without the sign.
std::string fixed(double value, int decimals);

// Groups the integer digits of a plain decimal text (as fixed() produces it) in threes with a
// single space: "1234567.89" -> "1 234 567.89", "-1234" -> "-1 234".
std::string group_thousands(std::string_view plain);

// An entered number as it was entered: fixed() with at most `max_decimals` decimals, trailing
// zeros and a bare point dropped. trimmed(57.5, 1) == "57.5", trimmed(57.0, 1) == "57",
// trimmed(0.0375, 4) == "0.0375", trimmed(0.05, 4) == "0.05". The cap keeps the noise of a
// value converted between units (0.1 m taken as 100.00000000000001 mm) out of the text.
std::string trimmed(double value, int max_decimals);

// trimmed() with the decimal comma the documents use: trimmed_comma(-1.25, 2) == "-1,25".
std::string trimmed_comma(double value, int max_decimals);

// fixed() followed by group_thousands().
std::string fixed_grouped(double value, int decimals);

} // namespace fervandix::numfmt
