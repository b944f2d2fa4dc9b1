#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace fervandix::launcher {

// Capacity of the child's command line, terminator included.
inline constexpr std::size_t COMMAND_LINE_CAPACITY = 32768;

// Appends one argument so that the C runtime of the child splits it back into the same text.
// Arguments with a blank, tab, line feed, vertical tab or double quote are quoted; backslashes
// are doubled only where they precede a quote. An empty argument is written as "" — left out
// entirely it would vanish from the child's argument vector.
void append_argument(std::u16string& line, std::u16string_view argument);

// Joins the arguments with single spaces; nothing when the line does not fit
// COMMAND_LINE_CAPACITY.
std::optional<std::u16string> join_command_line(const std::vector<std::u16string>& arguments);

} // namespace fervandix::launcher
