#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace fervandix::packer {

struct PackResult {
    bool ok = false;
    std::string error;       // what went wrong, for the command line
    std::size_t entries = 0; // files written
    std::uint64_t bytes = 0; // container bytes before the trailer
};

// Writes the launcher payload container for every regular file below `folder`: "KAX", the entry
// named `first_entry` (a path relative to `folder`, `/` or `\` separated) first, the others in
// name order, the end marker and the trailer. Names become `\`-separated UTF-16LE. Directories
// are implied by the names; empty directories are not carried.
PackResult pack_folder(const std::filesystem::path& folder, const std::string& first_entry,
                       std::ostream& out);

// Resource script that embeds `container` as resource 27 of type RT_RCDATA.
std::string resource_script(const std::filesystem::path& container);

} // namespace fervandix::packer
