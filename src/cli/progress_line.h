#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace fervandix::cli {

// How far a long command is, on one line of a terminal: each text replaces the one before
// ("\r"), at most ten times a second, and the line is cleared at the end. Given no stream it
// says nothing, so that scripts reading standard error are unaffected.
class ProgressLine {
  public:
    explicit ProgressLine(std::ostream* err) : _err(err) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Shows `text` unless one was shown less than a tenth of a second ago.
    void show(const std::string& text);
    // Empties the line.
    void clear();

  private:
    std::ostream* _err;
    std::size_t _shown = 0; // characters on the line now
    std::chrono::steady_clock::time_point _last{};
};

} // namespace fervandix::cli
