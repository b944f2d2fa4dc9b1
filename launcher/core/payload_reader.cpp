/*
 * Decodes a packed byte stream through one moving cursor_. Each method reads at the cursor and
 * steps past what it read, so calls must follow the stream's layout.
 */
#include "payload_reader.h"

namespace fervandix::launcher {

bool PayloadReader::check_header() {
    const bool ok = cursor_[0] == 'K' && cursor_[1] == 'A' && cursor_[2] == 'X';
    cursor_ += 3;
    return ok;
}

PayloadReader::NameResult PayloadReader::next_name(std::u16string& name) {
    name.clear();
    for (std::size_t i = 0; i < NAME_CAPACITY; ++i) {
        const auto unit = static_cast<char16_t>(cursor_[0] | (cursor_[1] << 8));
        cursor_ += 2;
        if (unit == 0) {
            return name.empty() ? NameResult::End : NameResult::Entry;
        }
        // The last slot of the buffer is reserved for the terminator.
        if (i + 1 == NAME_CAPACITY) {
            break;
        }
        name.push_back(unit);
    }
    // The cursor now stands inside the name, so reading cannot resume at the next field.
    return NameResult::TooLong;
}

std::uint64_t PayloadReader::next_size() {
    std::uint64_t value = 0;
    // The lowest byte comes first: bytes 0, 1 and six zeros give 256.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | cursor_[i];
    }
    cursor_ += 8;
    return value;
}

// Returns a pointer into the stream itself, not a copy.
const std::uint8_t* PayloadReader::take_data(std::uint64_t size) {
    const std::uint8_t* data = cursor_;
    cursor_ += size;
    return data;
}

} // namespace fervandix::launcher
