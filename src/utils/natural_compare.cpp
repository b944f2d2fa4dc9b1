#include "utils/natural_compare.h"

#include <cstddef>
#include <cstdint>

namespace fervandix::text {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The next code point of `s` from `pos` (advanced past it); a byte that starts no valid
// sequence is taken alone.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    std::size_t length = 1;
    char32_t cp = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    }
    if (length > 1) {
        if (pos + length > s.size()) {
            ++pos;
            return lead;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(s[pos + i]);
            if ((next & 0xC0u) != 0x80u) {
                ++pos;
                return lead;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
    }
    pos += length;
    return cp;
}

// Where a letter stands in the reading order: capitals as their small letters, and ё between
// е and ж (its code point would put it after я).
std::uint64_t weight(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') {
        cp += U'a' - U'A';
    } else if (cp >= U'\u0410' && cp <= U'\u042F') {
        cp += 0x20;
    } else if (cp >= U'\u0400' && cp <= U'\u040F') {
        cp += 0x50;
    }
    if (cp == U'\u0451') {
        return std::uint64_t{U'\u0435'} * 2 + 1;
    }
    return std::uint64_t{cp} * 2;
}

} // namespace

int natural_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // The first difference in leading zeros, used only when the readings are equal.
    int zeros = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t a_end = i;
            while (a_end < a.size() && is_digit(a[a_end]))
                ++a_end;
            std::size_t b_end = j;
            while (b_end < b.size() && is_digit(b[b_end]))
                ++b_end;
            std::size_t a_start = i;
            while (a_start + 1 < a_end && a[a_start] == '0')
                ++a_start;
            std::size_t b_start = j;
            while (b_start + 1 < b_end && b[b_start] == '0')
                ++b_start;
            const std::string_view a_digits = a.substr(a_start, a_end - a_start);
            const std::string_view b_digits = b.substr(b_start, b_end - b_start);
            // Without leading zeros the longer run is the larger number, whatever its length.
            if (a_digits.size() != b_digits.size()) {
                return a_digits.size() < b_digits.size() ? -1 : 1;
            }
            if (const int c = a_digits.compare(b_digits); c != 0) {
                return c < 0 ? -1 : 1;
            }
            if (zeros == 0 && a_start - i != b_start - j) {
                zeros = a_start - i < b_start - j ? -1 : 1;
            }
            i = a_end;
            j = b_end;
            continue;
        }
        const std::uint64_t wa = weight(next_code_point(a, i));
        const std::uint64_t wb = weight(next_code_point(b, j));
        if (wa != wb) {
            return wa < wb ? -1 : 1;
        }
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    if (zeros != 0) {
        return zeros;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace fervandix::text
