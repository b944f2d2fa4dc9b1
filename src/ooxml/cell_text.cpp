/*
 * Converts between the spelling of values in a sheet part and plain values: number text to double,
 * and "_xHHHH_" escapes to UTF-8 and back. Decoding and encoding both ask escape_at() what counts
 * as an escape, so the encoder protects exactly those literals the decoder would otherwise
 * swallow. Surrogate pairs are joined before append_utf8() writes the bytes.
 */
#include "ooxml/cell_text.h"

#include <charconv>
#include <system_error>

namespace fervandix::ooxml::cells {

namespace {

// Accepts both letter cases; -1 marks a character that is no hex digit.
int hex_value(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

} // namespace

std::optional<double> parse_number(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::nullopt;
    // std::from_chars takes a leading minus but refuses a plus, so the plus is stepped over first.
    if (text[start] == '+')
        ++start;
    double value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be consumed, which turns "12abc" away; a number outside double's range
    // fails through ec.
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Puts six bits into each continuation byte: U+20AC becomes E2 82 AC. Surrogates are not filtered
// here, so decode_escapes() replaces them beforehand.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<char32_t> escape_at(std::string_view text, std::size_t at) {
    // The length test comes first: an escape takes seven characters, and the indexing after it
    // relies on them being there.
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return std::nullopt;
    char32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_value(text[i]);
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return unit;
}

std::string decode_escapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto unit = escape_at(text, at);
        if (!unit) {
            out += text[at++];
            continue;
        }
        at += 7;
        char32_t cp = *unit;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const auto low = escape_at(text, at);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // Example: "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                at += 7;
            } else {
                // A high surrogate without its partner becomes the replacement character; whatever
                // follows is not consumed and is decoded on its own.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        append_utf8(out, cp);
    }
    return out;
}

std::string encode_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto ch = static_cast<unsigned char>(text[at]);
        // Tab, line feed and carriage return are the control characters XML allows, so they stay
        // as they are; 0x1F becomes "_x001F_".
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            static constexpr char digits[] = "0123456789ABCDEF";
            out += "_x00";
            out += digits[ch >> 4];
            out += digits[ch & 0xF];
            out += '_';
        } else if (ch == 0xEF && text.substr(at + 1, 1) == "\xBF" && at + 2 < text.size() &&
                   (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
            // U+FFFE and U+FFFF are valid UTF-8 but not XML characters either.
            out += text[at + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            // Together with the loop's own step this passes all three bytes of the character.
            at += 2;
        } else if (ch == '_' && escape_at(text, at)) {
            out += "_x005F_"; // a literal "_xHHHH_" must not read back as an escape
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

} // namespace fervandix::ooxml::cells
