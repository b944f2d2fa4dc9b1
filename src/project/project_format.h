#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The fixed facts of a saved project: its header, its file name extension and the limits an
// opened file must keep. The reader, the writer, the command-line tool and the windows take
// them from here.
namespace fervandix::project {

// The header a saved project begins with: {"format": "fervandix-project", "version": 1, ...}.
// Files without it (written by hand for the command-line tool) are read as version 1.
inline constexpr std::string_view FORMAT_NAME = "fervandix-project";
inline constexpr int FORMAT_VERSION = 1;

// The extension of a saved project, with its dot, and the filter of the open and save dialogs.
inline constexpr std::string_view FILE_EXTENSION = ".fervandix";
inline constexpr std::string_view FILE_FILTER = "Проект ВАЛМО РУС (*.fervandix)";

// A project file is untrusted input: larger files are refused before they are read, and an
// opened project may hold at most this many segments in both lists together.
inline constexpr std::uintmax_t MAX_FILE_SIZE = 16u * 1024u * 1024u;
inline constexpr std::size_t MAX_SEGMENTS = 5000;

// A segment name, trimmed, may be at most this many characters (code points) long.
inline constexpr std::size_t MAX_NAME_LENGTH = 200;

} // namespace fervandix::project
