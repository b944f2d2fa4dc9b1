// fervandix-pack: builds the launcher's payload container from a folder.
//
//   fervandix-pack <folder> <first-entry> <container> [<resource-script>]
//
// <first-entry> is the application library relative to <folder> (e.g. main.dll). The optional
// resource script embeds the container as resource 27 of type RT_RCDATA for windres/rc.

#include "payload_packer.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: " << argv[0]
                  << " <folder> <first-entry> <container> [<resource-script>]\n";
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "fervandix-pack: cannot write " << argv[3] << '\n';
        return 1;
    }
    const auto result = fervandix::packer::pack_folder(argv[1], argv[2], out);
    out.close();
    if (!result.ok || !out) {
        std::cerr << "fervandix-pack: " << (result.ok ? "write failed" : result.error) << '\n';
        std::filesystem::remove(argv[3]);
        return 1;
    }
    if (argc == 5) {
        std::ofstream rc(argv[4], std::ios::trunc);
        rc << fervandix::packer::resource_script(argv[3]);
        if (!rc) {
            std::cerr << "fervandix-pack: cannot write " << argv[4] << '\n';
            return 1;
        }
    }
    std::cout << "fervandix-pack: " << result.entries << " entries, " << result.bytes + 8
              << " bytes\n";
    return 0;
}
