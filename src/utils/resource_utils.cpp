#include "utils/resource_utils.h"

#include <array>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fervandix::utils {

namespace fs = std::filesystem;

namespace {

// Tried in this order; the dated name is a place for a one-off logo and ships with no build.
constexpr std::array<std::string_view, 7> LOGO_CANDIDATES = {
    "assets/logo.png", "assets/logo.jpg", "assets/logo.jpeg", "assets/logo-2024-10-01.jpg",
    "logo.png",        "logo.jpg",        "logo.jpeg",
};

fs::path from_utf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Any kind of entry named "assets" counts, as a link or a file would on the user's disk.
bool has_assets(const fs::path& base) {
    std::error_code ec;
    return fs::symlink_status(base / "assets", ec).type() != fs::file_type::not_found && !ec;
}

// An installed program keeps its files apart from the executable, in the usual prefix layout
// (<prefix>/bin and <prefix>/share/fervandix). Taken from the program's own place rather than
// a fixed /usr, so a program installed under another prefix or unpacked into a staging folder
// finds its own files and never another installation's.
fs::path installed_data_dir(const fs::path& app_dir) {
    return (app_dir / "..").lexically_normal() / "share" / "fervandix";
}

#ifdef _WIN32
// Any address inside this module finds the module that holds it: the application library in
// the single-file build, the executable otherwise.
void module_anchor() {}
#endif

} // namespace

fs::path application_dir() {
#ifdef _WIN32
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&module_anchor), &module)) {
        std::wstring buffer(32768, L'\0');
        const DWORD n = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (n > 0 && n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer).parent_path();
        }
    }
    return {};
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path{} : exe.parent_path();
#endif
}

fs::path resource_path_in(const fs::path& app_dir, std::string_view relative_path) {
    fs::path base;
    if (!app_dir.empty() && has_assets(app_dir)) {
        base = app_dir;
    } else if (!app_dir.empty() && has_assets(installed_data_dir(app_dir))) {
        base = installed_data_dir(app_dir);
    } else {
        std::error_code ec;
        base = fs::current_path(ec);
        if (ec) {
            base = fs::path(".");
        }
    }
    if (relative_path.empty()) {
        return base / "";
    }
    return base / from_utf8(relative_path);
}

fs::path resource_path(std::string_view relative_path) {
    return resource_path_in(application_dir(), relative_path);
}

std::optional<fs::path> get_logo_path() {
    const fs::path app = application_dir();
    for (std::string_view candidate : LOGO_CANDIDATES) {
        fs::path p = resource_path_in(app, candidate);
        std::error_code ec;
        if (fs::exists(p, ec)) {
            return p;
        }
    }
    return std::nullopt;
}

} // namespace fervandix::utils
