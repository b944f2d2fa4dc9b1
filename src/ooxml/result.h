#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace fervandix::ooxml {

// What went wrong, with a reason a person can read. `AccessDenied` is kept apart because the
// caller shows its own message when a file cannot be written for lack of rights or because
// another program holds it open.
enum class ErrorKind { Other, AccessDenied };

struct Error {
    std::string message;
    ErrorKind kind = ErrorKind::Other;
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
    return Error{std::move(message), ErrorKind::Other};
}

} // namespace fervandix::ooxml
