/*
 * Turns doubles into text in two ways: the shortest digits that read back as the same value, or a
 * rounded number of decimals. The rounded forms build on one another: trimming and digit grouping
 * work on the text that fixed() returns, so its range check, rounding and handling of nan and inf
 * hold for them too. They rely on the point being '.', which std::to_chars writes whatever the
 * locale.
 */
#include "utils/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fervandix::numfmt {

std::string shortest(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // Shortest round-trip digits in scientific form, then laid out the way a reader expects.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (!sci.empty() && sci.front() == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto epos = sci.find('e');
    // The exponent's sign and leading zero are read by atoi: 1234.5 arrives as "1.2345e+03",
    // giving exp 3 and digits "12345".
    const int exp = std::atoi(sci.c_str() + epos + 1);
    std::string digits;
    for (std::size_t i = 0; i < epos; ++i) {
        if (sci[i] != '.') {
            digits.push_back(sci[i]);
        }
    }
    // Exponents from -4 to 15 are written out in full; beyond them 0.00001 becomes "1e-05" and
    // 1e16 becomes "1e+16".
    if (exp < -4 || exp >= 16) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + ebuf;
    }
    std::string out;
    if (exp < 0) {
        out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else {
        const auto int_len = static_cast<std::size_t>(exp) + 1;
        // A whole number is padded with zeros and keeps ".0": 100 has digits "1" and int_len 3,
        // giving "100.0".
        if (digits.size() <= int_len) {
            out = digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return sign + out;
}

std::string fixed(double value, int decimals) {
    // The upper bound also keeps the result within buf: the largest double has 309 integer digits,
    // plus sign, point and 17 decimals.
    if (decimals < 0 || decimals > 17) {
        throw std::invalid_argument("fixed: decimals out of range");
    }
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // to_chars with a precision rounds the exact binary value correctly, ties to even.
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string out(buf, res.ptr);
    // A negative value that rounds to zero loses its sign: -0.001 with two decimals gives "0.00".
    if (!out.empty() && out.front() == '-' && out.find_first_not_of("0.", 1) == std::string::npos) {
        out.erase(0, 1);
    }
    return out;
}

std::string group_thousands(std::string_view plain) {
    std::size_t start = 0;
    if (!plain.empty() && (plain.front() == '-' || plain.front() == '+')) {
        start = 1;
    }
    std::size_t int_end = start;
    while (int_end < plain.size() && plain[int_end] >= '0' && plain[int_end] <= '9') {
        ++int_end;
    }
    std::string out(plain.substr(0, start));
    const std::size_t n = int_end - start;
    for (std::size_t i = 0; i < n; ++i) {
        // n - i digits are still to come, so "-1234567.5" becomes "-1 234 567.5"; text without
        // leading digits, such as "nan", passes unchanged.
        if (i > 0 && (n - i) % 3 == 0) {
            out.push_back(' ');
        }
        out.push_back(plain[start + i]);
    }
    out.append(plain.substr(int_end));
    return out;
}

std::string trimmed(double value, int max_decimals) {
    std::string text = fixed(value, max_decimals);
    // Without this return, "100" would lose its integer zeros below.
    if (text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // -0.001 with two decimals is "0.00" already; -0.0 keeps no sign either.
    return text == "-0" ? std::string("0") : text;
}

std::string trimmed_comma(double value, int max_decimals) {
    std::string text = trimmed(value, max_decimals);
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

std::string fixed_grouped(double value, int decimals) {
    // Grouping follows rounding, so 999.999 with two decimals gives "1 000.00".
    return group_thousands(fixed(value, decimals));
}

} // namespace fervandix::numfmt
