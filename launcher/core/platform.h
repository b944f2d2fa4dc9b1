#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fervandix::launcher {

enum class KnownFolder { Profile, LocalAppData };

// The operating-system services the portable logic needs. The Windows program implements them
// with Win32 calls; the unit tests inject a scripted fake.
class Platform {
  public:
    virtual ~Platform() = default;

    // The user's temporary directory, as the system reports it (usually with a trailing `\`).
    virtual std::u16string temp_directory() = 0;
    // Element 0 of the argument vector, as received.
    virtual std::u16string program_argument() = 0;
    // A shell folder; nothing when the query fails.
    virtual std::optional<std::u16string> known_folder(KnownFolder folder) = 0;
    virtual std::uint32_t current_process_id() = 0;
    // Current time as a file time: 100 ns intervals since 1601-01-01 UTC.
    virtual std::int64_t system_time() = 0;

    // Raw environment access; `name` is short ASCII. Nothing when the variable does not exist.
    virtual std::optional<std::u16string> read_variable(std::string_view name) = 0;
    virtual void write_variable(std::string_view name, const std::u16string& value) = 0;
    virtual void remove_variable(std::string_view name) = 0;

    // Ends the process at once; used where a fixed limit is exceeded.
    [[noreturn]] virtual void abort_process() = 0;
    // Reports that `spec` could not be expanded, then ends the process like abort_process().
    [[noreturn]] virtual void fail_expansion(std::u16string_view spec) = 0;
};

inline constexpr std::string_view VAR_PARENT = "ZEPHYN_ONEFILE_PARENT";
inline constexpr std::string_view VAR_START = "ZEPHYN_ONEFILE_START";
inline constexpr std::string_view VAR_DIRECTORY = "ZEPHYN_ONEFILE_DIRECTORY";
inline constexpr std::string_view VAR_ORIGINAL_ARGV0 = "ZEPHYN_ORIGINAL_ARGV0";

// Longest environment value the launcher accepts, in UTF-16 units.
inline constexpr std::size_t MAX_VARIABLE_LENGTH = 32767;

// A variable counts as present only with a value of 1 to 32767 units.
std::optional<std::u16string> environment_value(Platform& platform, std::string_view name);

// Digits 0-9 only, at least one, fitting 32 bits. Signs, blanks and overflow are refused, so a
// value that passes names exactly one process id.
std::optional<std::uint32_t> parse_process_id(std::u16string_view text);

std::u16string decimal(std::int64_t value);
std::u16string ascii_to_u16(std::string_view text);

} // namespace fervandix::launcher
