#pragma once

#include "fileio/file_io.h"

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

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

// A value or an error, never both and never a half-built object.
template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : _state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return _state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(_state);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(_state);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(_state));
    }
    const Error& error() const {
        assert(!ok());
        return std::get<1>(_state);
    }

  private:
    std::variant<T, Error> _state;
};

// Success or an error, for operations that give nothing back.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : _error(std::move(error)), _failed(true) {}

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(_failed);
        return _error;
    }

  private:
    Error _error;
    bool _failed = false;
};

inline Error make_error(std::string message) {
    return Error{std::move(message), std::nullopt};
}

// The file layer's error; its message is the file layer's sentence.
inline Error file_error(fileio::Error error) {
    std::string message = fileio::message(error);
    return Error{std::move(message), std::move(error)};
}

} // namespace fervandix::ooxml
