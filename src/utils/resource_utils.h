#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Where the files that travel with the program (logo, templates) are found. Standard C++ only,
// so the document layer and the command-line tool use it without a Qt application.
namespace fervandix::utils {

// The folder of the running program's own files: the folder of the executable, or on Windows
// of the module holding the application entry (the unpack folder in the single-file build).
std::filesystem::path application_dir();

// `relative_path` under the first of these bases that holds an "assets" entry: the application
// folder (a build folder, the unpacked single-file build), then the data folder of an installed
// program, `share/fervandix` beside the folder that holds the application folder (/usr/bin gives
// /usr/share/fervandix); else under the current working directory. Never fails; does not check
// that the result exists. An empty `relative_path` gives the base followed by a separator.
std::filesystem::path resource_path(std::string_view relative_path = {});

// The same lookup from a given application folder (what resource_path does with
// application_dir()); separate so that both branches can be exercised.
std::filesystem::path resource_path_in(const std::filesystem::path& app_dir,
                                       std::string_view relative_path);

// The first existing logo file among the known names, or nothing.
std::optional<std::filesystem::path> get_logo_path();

} // namespace fervandix::utils
