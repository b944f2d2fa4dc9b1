#pragma once

#include "platform.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fervandix::launcher {

// Where the parent unpacks the payload, and the folder treated as existing when creating
// directories.
inline constexpr std::u16string_view UNPACK_DIR_SPEC = u"{TEMP}\\VALMO_{PID}";
inline constexpr std::u16string_view HOME_SPEC = u"{HOME}";

// Capacity, terminator included, of every path buffer of the launcher.
inline constexpr std::size_t PATH_CAPACITY = 4096;

// Expands the placeholders of `spec` ({TEMP}, {PROGRAM}, {PROGRAM_BASE}, {PROGRAM_DIR}, {PID},
// {HOME}, {CACHE_DIR}, {COMPANY}, {PRODUCT}, {VERSION}, {TIME}; names in any case) into `out`,
// which holds `capacity` units including the terminator. Returns false for an unknown name, a
// failed folder query, or literal text that does not fit; on false `out` must not be used.
// A placeholder value that does not fit, or a {PID} taken from a variable holding anything but
// digits, ends the process through Platform::abort_process().
bool expand_spec(Platform& platform, std::u16string_view spec, char16_t* out, std::size_t capacity);

// Convenience form with a buffer of PATH_CAPACITY units.
std::optional<std::u16string> expand_spec(Platform& platform, std::u16string_view spec);

} // namespace fervandix::launcher
