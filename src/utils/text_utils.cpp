/*
 * Reads UTF-8 text code point by code point to trim it, change its case or check that it is well
 * formed. These paths share _decode and step by the length it reports; a byte it refuses is kept
 * by trimming and case mapping but fails the validity check. Case mapping sends each decoded code
 * point through fixed ranges and encodes it again, without a locale. The control-character
 * functions scan bytes without decoding, and plural works on a number alone. Nothing is kept
 * between calls.
 */
#include "utils/text_utils.h"

#include <cstdint>

namespace fervandix::text {
namespace {

// Decodes one UTF-8 sequence at s[i]. On success sets cp and len; on a malformed sequence
// returns false and the caller copies the single byte through.
bool _decode(std::string_view s, std::size_t i, char32_t& cp, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        len = 1;
        return true;
    }
    std::size_t n = 0;
    // Smallest code point that needs n bytes, kept to refuse overlong forms below: C0 80 would
    // decode to 0, which is under 0x80.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        // A continuation byte (80..BF) or F8..FF cannot start a sequence.
        return false;
    }
    if (i + n > s.size()) {
        return false;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: D0 9F gives 0x10, then 0x10 << 6 | 0x1F = 0x41F,
        // "П". On a later failure cp holds a partial value, so callers use it only after true.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    // Written only on success; callers preset len to 1, so a refused byte moves them on by exactly
    // one.
    len = n;
    return true;
}

// Does no range check of its own: cp must be a valid code point, as _decode and the case mappings
// deliver.
void _encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool _is_space(char32_t cp) {
    switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

// Cyrillic blocks where capitals and small letters alternate (Ѡ/ѡ ... ӿ), apart from the
// palochka U+04C0 and the odd-started run U+04C1..U+04CE.
bool _is_paired_upper(char32_t cp) {
    // U+0482..U+0489 stay out because they are a sign and combining marks without case; the parity
    // test would turn U+0482 into U+0483.
    if ((cp >= 0x0460 && cp <= 0x0481) || (cp >= 0x048A && cp <= 0x04BF) ||
        (cp >= 0x04D0 && cp <= 0x04FF)) {
        return cp % 2 == 0;
    }
    return cp >= 0x04C1 && cp <= 0x04CE && cp % 2 == 1;
}

char32_t _lower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 0x20;
    }
    if (cp >= 0x0410 && cp <= 0x042F) {
        return cp + 0x20;
    }
    // Ё (U+0401) and its neighbours lie 0x50 below their small letters, not 0x20: U+0401 becomes
    // U+0451.
    if (cp >= 0x0400 && cp <= 0x040F) {
        return cp + 0x50;
    }
    if (cp == 0x04C0) {
        return 0x04CF;
    }
    if (_is_paired_upper(cp)) {
        return cp + 1;
    }
    return cp;
}

char32_t _upper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') {
        return cp - 0x20;
    }
    if (cp >= 0x0430 && cp <= 0x044F) {
        return cp - 0x20;
    }
    if (cp >= 0x0450 && cp <= 0x045F) {
        return cp - 0x50;
    }
    if (cp == 0x04CF) {
        return 0x04C0;
    }
    // A small letter directly follows its capital, so the test is made on the code point before:
    // U+0461 has U+0460 before it and maps there.
    if (cp > 0 && _is_paired_upper(cp - 1)) {
        return cp - 1;
    }
    return cp;
}

// Both mappings keep ASCII in one byte and Cyrillic in two, so the result is as long as s and the
// reserve suffices.
template <typename F> std::string _map(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = 1;
        if (_decode(s, i, cp, len)) {
            _encode(f(cp), out);
        } else {
            out.push_back(s[i]);
        }
        i += len;
    }
    return out;
}

} // namespace

std::string trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        char32_t cp = 0;
        std::size_t len = 1;
        if (!_decode(s, begin, cp, len) || !_is_space(cp)) {
            break;
        }
        begin += len;
    }
    // Scan forward so multi-byte spaces at the end are recognised without decoding backwards.
    std::size_t end = begin;
    // end moves past every character that is not a space, so inner spaces survive: for " a b "
    // begin is 1, end goes to 2 and then 4, giving "a b". Blank text leaves end at begin and
    // yields an empty string.
    for (std::size_t i = begin; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = 1;
        const bool ok = _decode(s, i, cp, len);
        i += len;
        if (!ok || !_is_space(cp)) {
            end = i;
        }
    }
    return std::string(s.substr(begin, end - begin));
}

std::string to_lower(std::string_view s) {
    return _map(s, _lower);
}

std::string to_upper(std::string_view s) {
    return _map(s, _upper);
}

std::string trim_lower(std::string_view s) {
    return to_lower(trim(s));
}

bool equal_folded(std::string_view a, std::string_view b) {
    return trim_lower(a) == trim_lower(b);
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = 1;
        if (!_decode(s, i, cp, len)) {
            return false;
        }
        i += len;
    }
    return true;
}

namespace {

// The second byte of a two-byte C1 control after its lead byte 0xC2.
bool _is_c1_tail(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 && u < 0xA0;
}

bool _is_c0_or_del(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

} // namespace

bool has_control_character(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (_is_c0_or_del(s[i])) {
            return true;
        }
        // In well-formed UTF-8, C2 is only ever a lead byte, so this cannot match inside another
        // character. C2 A0, the no-break space, passes.
        if (static_cast<unsigned char>(s[i]) == 0xC2 && i + 1 < s.size() && _is_c1_tail(s[i + 1])) {
            return true;
        }
    }
    return false;
}

std::string without_control_characters(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (_is_c0_or_del(c)) {
            switch (c) {
            case '\r':
                // Skipping the LF makes "a\r\nb" come out as "a b" with one space.
                if (i + 1 < s.size() && s[i + 1] == '\n') {
                    ++i;
                }
                out.push_back(' ');
                break;
            case '\t':
            case '\n':
            case '\v':
            case '\f':
                out.push_back(' ');
                break;
            default:
                break;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < s.size() && _is_c1_tail(s[i + 1])) {
            // Steps onto the second byte so that both go together and no lone C2 remains.
            ++i;
            // U+0085, the next-line control, breaks a line like LF.
            if (static_cast<unsigned char>(s[i]) == 0x85) {
                out.push_back(' ');
            }
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string_view plural(long long n, std::string_view one, std::string_view few,
                        std::string_view many) {
    // The remainder is taken before the sign is dropped, since negating the smallest long long
    // would overflow. For -21 this gives 21, whose last digit selects one.
    const long long abs = n < 0 ? -(n % 100) : n % 100;
    // Must come before the last-digit test: 112 leaves 12 and takes many, though its final 2 would
    // select few.
    if (abs >= 11 && abs <= 14) {
        return many;
    }
    switch (abs % 10) {
    case 1:
        return one;
    case 2:
    case 3:
    case 4:
        return few;
    default:
        return many;
    }
}

} // namespace fervandix::text
