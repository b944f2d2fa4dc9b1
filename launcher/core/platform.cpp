/*
 * Validates environment text and converts numbers and ASCII to UTF-16, reaching the system only
 * through the Platform passed in.
 */
#include "platform.h"

namespace fervandix::launcher {

std::optional<std::u16string> environment_value(Platform& platform, std::string_view name) {
    auto value = platform.read_variable(name);
    if (!value || value->empty() || value->size() > MAX_VARIABLE_LENGTH) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> parse_process_id(std::u16string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char16_t unit : text) {
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(unit - u'0');
        // Checked after every digit so the 64-bit value cannot wrap: at most 4294967295 enters a
        // step, so at most 42949672959 leaves it.
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::u16string decimal(std::int64_t value) {
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so the most negative value does not overflow.
    std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    std::u16string digits;
    // Runs at least once, so 0 gives "0". Digits emerge lowest first and go in front: 120 builds
    // "0", "20", "120".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits.insert(digits.begin(), u'-');
    }
    return digits;
}

std::u16string ascii_to_u16(std::string_view text) {
    // Widens each char separately without decoding, so multi-byte UTF-8 would come out wrong.
    return std::u16string(text.begin(), text.end());
}

} // namespace fervandix::launcher
