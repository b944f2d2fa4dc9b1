/*
 * Redraws one terminal line in place; `_shown` links the calls, telling show() how much old text
 * to cover and clear() how much to blank.
 */
#include "cli/progress_line.h"

#include <ostream>

namespace fervandix::cli {

namespace {

// Characters, not bytes: a Cyrillic letter is two bytes of UTF-8 and one column.
std::size_t columns(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U)
            ++count;
    }
    return count;
}

} // namespace

void ProgressLine::show(const std::string& text) {
    if (_err == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    // With nothing on the line there is no wait; a text that comes too early is dropped, not kept.
    if (_shown > 0 && now - _last < std::chrono::milliseconds(100))
        return;
    _last = now;
    const std::size_t width = columns(text);
    *_err << '\r' << text;
    // Going from 20 characters to 15, 5 spaces cover the rest.
    if (width < _shown)
        *_err << std::string(_shown - width, ' ');
    _shown = width;
    _err->flush();
}

void ProgressLine::clear() {
    if (_err == nullptr || _shown == 0)
        return;
    *_err << '\r' << std::string(_shown, ' ') << '\r';
    _err->flush();
    _shown = 0;
}

} // namespace fervandix::cli
