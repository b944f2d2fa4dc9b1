#pragma once

#include "fileio/outcome.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

// The program's one way to the disk: whole files read under a size limit, files replaced so that
// a failed write never leaves a half-written file behind, UTF-8 paths on every platform, and the
// reason for a failure as a kind the caller can act on plus a Russian sentence to show.
namespace fervandix::fileio {

// Why a file could not be read or written.
enum class ErrorKind {
    Other,        // none of the kinds below; Error::detail holds the system's own words
    NotFound,     // the file, or a folder on its way, does not exist
    IsFolder,     // a folder stands where the file should be
    FolderDenied, // no right to create a file in the folder
    FileDenied,   // no right to the file itself, or its owner made it read-only
    ReadOnlyDisk, // the disk or the share may only be read
    DiskFull,     // no space left on the disk, or the quota is used up
    Locked,       // another program holds the file open or locked
    TooLarge,     // the file is larger than the reader accepts
};

// What was being done when it failed; the Russian sentence starts with it.
enum class Action {
    Open,  // "не удалось открыть файл"
    Read,  // "не удалось прочитать файл"
    Write, // "не удалось записать файл"
};

struct Error {
    ErrorKind kind = ErrorKind::Other;
    Action action = Action::Open;
    std::string path;   // UTF-8, as the user gave it
    std::string detail; // for kind Other: the system's reason, in Russian where it is known

    bool operator==(const Error&) const = default;
};

// The reason alone: "нет прав на запись в эту папку", "на диске нет места".
std::string reason(const Error& error);

// The whole sentence: "не удалось записать файл «/home/a/ТТР.xlsx»: на диске нет места".
std::string message(const Error& error);

// A value or the reason there is none; success or the reason of the failure.
template <class T> using Result = BasicResult<T, Error>;
using Status = BasicStatus<Error>;

// UTF-8 text <-> path. On Windows the path holds UTF-16, so non-Latin names reach the wide file
// functions intact; text that is not valid UTF-8 gives replacement characters, never a throw.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

inline constexpr std::uintmax_t NO_SIZE_LIMIT = std::numeric_limits<std::uintmax_t>::max();

// The whole content of a file. A file over `max_size` bytes is refused as TooLarge without
// being read; one that grows past the limit while it is read is refused as well.
Result<std::string> read_file(const std::filesystem::path& path,
                              std::uintmax_t max_size = NO_SIZE_LIMIT);

// Replaces `path` with `bytes`: they are written to a new temporary file in the same folder,
// forced to the disk, and renamed over `path`; then the folder itself is synced so that the
// rename survives a power cut. A failure at any point removes the temporary file and leaves an
// existing file as it was. The replacement keeps the permissions of the file it replaces; a
// symbolic link at `path` is replaced, not followed. A file its owner made read-only is refused
// as FileDenied, as writing into it would be.
Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

#ifndef _WIN32
// The kind of a POSIX error number met at `stage` of an operation; exposed for the tests, which
// cannot provoke every code for real.
enum class Stage {
    OpenForReading, // opening or reading an existing file
    TargetCheck,    // looking at the file about to be replaced
    CreateTemp,     // creating the temporary file in the folder
    WriteTemp,      // writing and syncing it
    Replace,        // renaming it over the target
};
ErrorKind _kind_of_errno(int code, Stage stage);
#endif

} // namespace fervandix::fileio
