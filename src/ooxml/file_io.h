#pragma once

#include "ooxml/result.h"

#include <string>
#include <string_view>

// The thin edge between the in-memory packages and the file system. Paths are UTF-8 on every
// platform.
namespace fervandix::ooxml {

Result<std::string> read_file(const std::string& path);

// Writes the bytes to a temporary file beside `path` and renames it over `path`, so a failed
// save leaves an existing file as it was. A denied permission, a read-only target or a file
// held open by another program gives ErrorKind::AccessDenied; every error carries the system's
// reason.
Status write_file_atomic(const std::string& path, std::string_view bytes);

} // namespace fervandix::ooxml
