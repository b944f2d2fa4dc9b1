// Writes the containers the packer never produces, for the launcher's failure tests, and a
// large pseudo-random file for the unpack test:
//   make_test_containers <folder>
// creates bad_header.bin, no_entries.bin, long_name.bin, not_a_library.bin and bad_name.bin
// (with matching .rc scripts) and big.bin (70001 bytes, more than two unpack chunks).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

class Bytes {
  public:
    Bytes& raw(const std::string& text) {
        data_ += text;
        return *this;
    }
    Bytes& name(const std::u16string& name) {
        for (char16_t unit : name) {
            u16(unit);
        }
        return u16(0);
    }
    Bytes& entry(const std::u16string& entry_name, const std::string& content) {
        name(entry_name);
        u64(content.size());
        return raw(content);
    }
    std::string finish() {
        u16(0);
        u64(data_.size());
        return data_;
    }

  private:
    Bytes& u16(char16_t unit) {
        data_ += static_cast<char>(unit & 0xFF);
        data_ += static_cast<char>(unit >> 8);
        return *this;
    }
    void u64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            data_ += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    std::string data_;
};

bool write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

bool container(const std::filesystem::path& folder, const std::string& stem,
               const std::string& content) {
    const auto bin = std::filesystem::absolute(folder / (stem + ".bin"));
    return write(bin, content) &&
           write(folder / (stem + ".rc"), "27 RCDATA \"" + bin.generic_string() + "\"\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_test_containers <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // Valid entries behind a header with another variant byte.
    const bool ok =
        container(folder, "bad_header", Bytes().raw("KAY").entry(u"main.dll", "MZ").finish()) &&
        container(folder, "no_entries", Bytes().raw("KAX").finish()) &&
        container(folder, "long_name",
                  Bytes()
                      .raw("KAX")
                      .entry(u"main.dll", "MZ")
                      .entry(u"sub\\kept.txt", "kept")
                      .entry(std::u16string(1024, u'n'), "x")
                      .finish()) &&
        container(folder, "not_a_library",
                  Bytes().raw("KAX").entry(u"main.dll", "not a library").finish()) &&
        // "<" and ">" are not allowed in Windows file names, so the file cannot be created.
        container(
            folder, "bad_name",
            Bytes().raw("KAX").entry(u"main.dll", "MZ").entry(u"bad<name>.txt", "x").finish());
    std::string big(70001, '\0');
    std::uint32_t state = 12345;
    for (char& c : big) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    if (!ok || !write(folder / "big.bin", big)) {
        std::cerr << "make_test_containers: cannot write into " << folder << '\n';
        return 1;
    }
    return 0;
}
