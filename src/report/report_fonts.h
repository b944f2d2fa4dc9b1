#pragma once

#include <QString>

#include <filesystem>

// The fonts the report is set in. They travel with the program (assets/fonts) so that every
// machine writes, and every reader shows, the same letters; the PDF embeds them.
namespace fervandix::report {

inline constexpr const char* REPORT_FONT_FILES[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// The shipped fonts' folder beside the program.
std::filesystem::path default_fonts_dir();

// Registers the fonts of `dir` with the application's font database (once per file) and returns
// their family name, or an empty text with `error` set to a Russian reason. Needs the
// application object.
QString load_report_fonts(const std::filesystem::path& dir, QString& error);

} // namespace fervandix::report
