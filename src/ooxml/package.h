#pragma once

#include "ooxml/result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fervandix::ooxml {

// Largest entry the readers inflate. A larger one is refused before any of it is unpacked, so a
// small hostile file cannot make us allocate gigabytes.
inline constexpr std::size_t MAX_ENTRY_SIZE = std::size_t{256} * 1024 * 1024;

// Largest package file open_file reads into memory; a larger one is refused unread.
inline constexpr std::uintmax_t MAX_PACKAGE_FILE_SIZE = std::uintmax_t{256} * 1024 * 1024;

// Content packed while it is being written, piece by piece, so that a large part never lies in
// memory unpacked; handed to Package::write_packed when complete.
class PackedPart {
  public:
    // `expected_size` (unpacked) chooses how hard to pack, as Package::save would for a part of
    // that size.
    explicit PackedPart(std::size_t expected_size);
    PackedPart(PackedPart&&) noexcept;
    PackedPart& operator=(PackedPart&&) noexcept;
    ~PackedPart();

    void append(std::string_view data);

  private:
    friend class Package;
    struct State;
    std::unique_ptr<State> _state;
};

// A zip archive held in memory. Entries are read on demand; written and removed entries are
// kept aside until save(), which rewrites the archive with the untouched entries' compressed
// data copied over unchanged (same bytes, same CRC, same time stamp). Bytes are carried in
// std::string.
class Package {
  public:
    // Reads the archive's directory; the bytes are kept for later reads.
    static Result<Package> open(std::string bytes);
    // An archive with no entries.
    static Package create();

    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    ~Package();

    bool contains(std::string_view name) const;
    // Current entry names: those of the archive in their order, then added ones.
    std::vector<std::string> entry_names() const;
    // The current content of an entry (written content wins over the archive's).
    Result<std::string> read(std::string_view name, std::size_t limit = MAX_ENTRY_SIZE) const;
    // Replaces an entry in place, or adds it at the end.
    void write(std::string_view name, std::string data);
    // The same for content packed as it was written.
    Status write_packed(std::string_view name, PackedPart part);
    void remove(std::string_view name);
    bool modified() const { return !_changes.empty(); }

    // The archive with every change applied. Without changes, the original bytes.
    Result<std::string> save() const;

  private:
    struct Archive;
    Package();

    std::shared_ptr<const std::string> _bytes;
    std::unique_ptr<Archive> _archive;
    // Entry name -> new content, or nullopt when removed.
    std::map<std::string, std::optional<std::string>, std::less<>> _changes;
    std::vector<std::string> _added; // names not in the archive, in the order they were added
    // Entries written packed: their `_changes` entry holds no content, this holds it packed.
    struct Packed {
        std::string data;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
    };
    std::map<std::string, Packed, std::less<>> _packed;
};

} // namespace fervandix::ooxml
