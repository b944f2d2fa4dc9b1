#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace fervandix::fileio {

// A value or the reason there is none, never both and never a half-built object. `E` is what a
// failure carries: the file layer's error here, the document layer's above it.
template <class T, class E> class [[nodiscard]] BasicResult {
  public:
    BasicResult(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    BasicResult(E error) : _state(std::in_place_index<1>, std::move(error)) {}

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
    const E& error() const {
        assert(!ok());
        return std::get<1>(_state);
    }

  private:
    std::variant<T, E> _state;
};

// Success, or the reason of the failure, for operations that give nothing back.
template <class E> class [[nodiscard]] BasicStatus {
  public:
    BasicStatus() = default;
    BasicStatus(E error) : _error(std::move(error)), _failed(true) {}

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const E& error() const {
        assert(_failed);
        return _error;
    }

  private:
    E _error;
    bool _failed = false;
};

} // namespace fervandix::fileio
