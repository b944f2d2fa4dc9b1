#pragma once

#include "project/project_reader.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// fervandix-cli: batch calculation of a JSON project. Kept apart from main() so the tests and
// the benchmark drive exactly the code the executable runs.
namespace fervandix::cli {

// Exit statuses.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_REFUSED = 2; // bad arguments, unreadable file, bad JSON, bad values

// A batch may hold any number of segments; every other check of a project file applies.
inline const project::ReadingLimits CLI_LIMITS{.max_segments = std::nullopt};

// Output of one calculation run: the JSON text (with a final newline) when `errors` is empty.
struct CalcOutput {
    std::string json;
    std::vector<std::string> errors;
    std::vector<std::string> warnings; // consistency warnings, for standard error
};

// Parse, check, calculate and write one project text; with `explain` every result ends with
// the trace of its calculation.
CalcOutput calc_project_text(std::string_view text, bool explain = false);

// The usage text printed by --help.
std::string help_text();

// Runs the tool for the arguments after the program name. Results go to `out`, messages to
// `err`; `in` is read for the file name "-". With `progress` (standard error is a terminal) the
// long commands, report and export, show how far they are on a line of `err` that they clear
// again.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool progress = false);

} // namespace fervandix::cli
