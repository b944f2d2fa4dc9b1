#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fervandix::launcher {

// Forward-only cursor over the payload container embedded in the launcher.
//
// Layout: "KAX", then entries (UTF-16LE name + 16-bit zero, 64-bit little-endian size, raw
// bytes), then an empty name as end marker and a 64-bit trailer with the byte count before it.
// Nothing is aligned, so every field is assembled byte by byte. The reader never learns the
// container's size: the bytes come straight from the locked resource.
class PayloadReader {
  public:
    // Units a name may occupy, terminator included.
    static constexpr std::size_t NAME_CAPACITY = 1024;

    enum class NameResult {
        Entry,   // a name was read
        End,     // the end marker (empty name)
        TooLong, // no terminator within NAME_CAPACITY units: the container is damaged
    };

    explicit PayloadReader(const std::uint8_t* bytes) : cursor_(bytes), start_(bytes) {}

    // Consumes three bytes; true only for "K", "A", "X".
    bool check_header();
    NameResult next_name(std::u16string& name);
    std::uint64_t next_size();
    // Returns the next `size` bytes and moves past them.
    const std::uint8_t* take_data(std::uint64_t size);

    std::size_t offset() const { return static_cast<std::size_t>(cursor_ - start_); }

  private:
    const std::uint8_t* cursor_;
    const std::uint8_t* start_;
};

} // namespace fervandix::launcher
