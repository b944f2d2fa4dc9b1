#pragma once

#include "project/project_reader.h"

#include <string>

// The text of a saved project; project_file.h writes it to disk.
namespace fervandix::project {

// The file's text: the header, both lists, two spaces of indent, a final line break. Reals are
// written in their shortest round-trip form, so reading the text gives back the same doubles;
// counts and integers as integers.
std::string project_to_text(const Project& project);

} // namespace fervandix::project
