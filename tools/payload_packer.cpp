/*
 * Packs a folder into one container stream and writes the resource script that embeds it. The
 * packing runs in two phases: the tree is first listed, checked and sorted in memory, then each
 * file is streamed through a counting writer. Problems with the listing therefore surface before
 * the first output byte, while a read or write failure later leaves a partial container that the
 * caller has to discard. The running byte count becomes the trailer, so everything in the
 * container must go through that writer.
 */
#include "payload_packer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <vector>

namespace fervandix::packer {

namespace {

// The launcher reads names into 1024 units, terminator included.
constexpr std::size_t MAX_NAME_UNITS = 1023;

struct Entry {
    std::u16string name;
    std::filesystem::path file;
};

std::u16string container_name(const std::filesystem::path& relative) {
    std::u16string name = relative.generic_u16string();
    std::replace(name.begin(), name.end(), u'/', u'\\');
    return name;
}

// Counts the bytes handed over, even if the stream has failed; the caller checks the stream once
// at the end, since its error state persists.
class CountingWriter {
  public:
    explicit CountingWriter(std::ostream& out) : out_(out) {}

    void bytes(const char* data, std::size_t size) {
        out_.write(data, static_cast<std::streamsize>(size));
        count_ += size;
    }
    // Low byte first whatever the host's byte order: u'A' (0x0041) becomes 41 00.
    void u16(char16_t unit) {
        const char b[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        bytes(b, 2);
    }
    void u64(std::uint64_t value) {
        char b[8];
        for (int i = 0; i < 8; ++i) {
            b[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        bytes(b, 8);
    }
    std::uint64_t count() const { return count_; }

  private:
    std::ostream& out_;
    std::uint64_t count_ = 0;
};

} // namespace

PackResult pack_folder(const std::filesystem::path& folder, const std::string& first_entry,
                       std::ostream& out) {
    namespace fs = std::filesystem;
    PackResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.error = "not a folder: " + folder.string();
        return result;
    }

    // Backslashes become slashes before normalising, because only Windows treats them as
    // separators. ".\bin\main.dll" thus ends up as "bin\main.dll", the same form the listed names
    // have.
    std::string first_generic = first_entry;
    std::replace(first_generic.begin(), first_generic.end(), '\\', '/');
    const std::u16string first_name = container_name(fs::path(first_generic).lexically_normal());

    std::vector<Entry> entries;
    // Linked folders are walked like real ones, so their files travel too.
    for (auto it = fs::recursive_directory_iterator(
             folder, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) {
            continue;
        }
        // Links are followed, so a dangling one is neither folder nor regular file and stops the
        // whole pack.
        if (!it->is_regular_file(ec)) {
            result.error = "not a regular file: " + it->path().string();
            return result;
        }
        // Named by where the file sits below `folder`, never by where a link points: a name
        // climbing out with ".." would be unpacked outside the unpack directory.
        Entry entry{container_name(it->path().lexically_relative(folder)), it->path()};
        if (entry.name.size() > MAX_NAME_UNITS) {
            result.error = "name longer than 1023 UTF-16 units: " + it->path().string();
            return result;
        }
        entries.push_back(std::move(entry));
    }
    if (ec) {
        result.error = "cannot list " + folder.string() + ": " + ec.message();
        return result;
    }

    // The launcher loads whatever the first entry unpacks to, so it leads; the rest are sorted
    // to keep the container reproducible.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if ((a.name == first_name) != (b.name == first_name)) {
            return a.name == first_name;
        }
        // Compares raw UTF-16 units, independent of locale: "B.dll" sorts before "a.dll".
        return a.name < b.name;
    });
    // The sort puts a match in front, so checking the front entry is enough.
    if (entries.empty() || entries.front().name != first_name) {
        result.error = "first entry not found in the folder: " + first_entry;
        return result;
    }

    CountingWriter writer(out);
    writer.bytes("KAX", 3);
    std::array<char, 1 << 16> chunk{};
    for (const Entry& entry : entries) {
        std::ifstream in(entry.file, std::ios::binary);
        const auto size = fs::file_size(entry.file, ec);
        if (!in || ec) {
            result.error = "cannot read " + entry.file.string();
            return result;
        }
        for (char16_t unit : entry.name) {
            writer.u16(unit);
        }
        writer.u16(0);
        // The size precedes the data, so exactly this many bytes must follow; a file that has
        // shrunk since fails the read below.
        writer.u64(size);
        std::uint64_t left = size;
        while (left > 0) {
            // A 150000-byte file goes out as 65536, 65536 and 18928 bytes.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            if (!in.read(chunk.data(), static_cast<std::streamsize>(n))) {
                result.error = "file changed while packing: " + entry.file.string();
                return result;
            }
            writer.bytes(chunk.data(), n);
            left -= n;
        }
        ++result.entries;
    }
    // An empty name ends the list. The count is taken before the trailer is written: a single
    // 10-byte "a.dll" gives 3 + 10 + 2 + 8 + 10 + 2 = 35, and the container is 43 bytes long.
    writer.u16(0);
    result.bytes = writer.count();
    writer.u64(result.bytes);
    if (!out) {
        result.error = "write failed";
        return result;
    }
    result.ok = true;
    return result;
}

std::string resource_script(const std::filesystem::path& container) {
    // An absolute path keeps the script independent of the folder it is compiled in, and the
    // generic form avoids backslash separators, which could read as escapes inside the quoted
    // string.
    std::string path = std::filesystem::absolute(container).generic_string();
    std::string quoted;
    for (char c : path) {
        // Resource-script strings double an embedded quote.
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return "// Launcher payload: resource 27 of type RT_RCDATA (10).\n27 RCDATA \"" + quoted +
           "\"\n";
}

} // namespace fervandix::packer
