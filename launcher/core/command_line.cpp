/*
 * Turns separate arguments into the one string a child process receives. join_command_line passes
 * its growing line to append_argument, which writes each argument straight onto the end, so the
 * size check also counts added quotes and backslashes.
 */
#include "command_line.h"

namespace fervandix::launcher {

void append_argument(std::u16string& line, std::u16string_view argument) {
    if (argument.empty()) {
        line += u"\"\"";
        return;
    }
    if (argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) {
        line += argument;
        return;
    }
    line.push_back(u'"');
    // A run of backslashes is held back until the next unit shows whether a quote follows: a\"b is
    // written as a\\\"b.
    std::size_t backslashes = 0;
    for (char16_t unit : argument) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        if (unit == u'"') {
            // n backslashes before a quote: 2n+1, so the quote stays literal.
            line.append(2 * backslashes + 1, u'\\');
        } else {
            line.append(backslashes, u'\\');
        }
        backslashes = 0;
        line.push_back(unit);
    }
    // Trailing backslashes are doubled so the closing quote is not escaped.
    line.append(2 * backslashes, u'\\');
    line.push_back(u'"');
}

std::optional<std::u16string> join_command_line(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            line.push_back(u' ');
        }
        append_argument(line, arguments[i]);
        // The terminator needs one unit, so the longest line returned has 32767.
        if (line.size() >= COMMAND_LINE_CAPACITY) {
            return std::nullopt;
        }
    }
    return line;
}

} // namespace fervandix::launcher
