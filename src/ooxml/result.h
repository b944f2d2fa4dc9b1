#pragma once

#include "fileio/file_io.h"

#include <optional>
#include <string>
#include <utility>

namespace fervandix::ooxml {

// What went wrong, with a reason a person can read. A file that could not be read or written
// also carries the file layer's error, whose kind lets the caller choose its own words (a file
// held by another program, a full disk, a folder without the right to write).
//
// `TooLarge` is kept apart because a file from outside that would unpack beyond the reader's
// limit is refused as such, not as a damaged file.
enum class ErrorCause { Other, TooLarge };

struct Error {
    std::string message;
    std::optional<fileio::Error> file;
    ErrorCause cause = ErrorCause::Other;
};

// A value or an error; success or an error (the file layer's shapes, with this layer's error).
template <typename T> using Result = fileio::BasicResult<T, Error>;
using Status = fileio::BasicStatus<Error>;

inline Error make_error(std::string message) {
    return Error{std::move(message), std::nullopt};
}

// The file layer's error; its message is the file layer's sentence.
inline Error file_error(fileio::Error error) {
    std::string message = fileio::message(error);
    return Error{std::move(message), std::move(error)};
}

} // namespace fervandix::ooxml
