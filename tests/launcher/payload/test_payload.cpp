// Application library used by the launcher tests under Wine. `run_code` writes what it received
// to the file named by FERVANDIX_TEST_REPORT (one "key hex-of-UTF-8" line per item), copies the
// folder it was loaded from to FERVANDIX_TEST_SNAPSHOT when that is set, has the program named by
// FERVANDIX_TEST_HOLDER hold readme.txt of that folder open for FERVANDIX_TEST_HOLD_MS when set,
// and returns FERVANDIX_TEST_STATUS (default 0).

#include <windows.h>

#include <string>

namespace {

// With length -1 the size includes the terminator: "ab" gives 3, so the string is made 2 long. The
// second call then writes its final zero over the string's own terminator. A failed conversion
// gives an empty string.
std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    }
    return out;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a negative char would shift to a negative index. Byte 0xD0
    // becomes "d0".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Returns false and leaves `value` untouched when the variable is unset, empty, or too long for
// the buffer. On success n excludes the terminator.
bool variable(const wchar_t* name, std::wstring& value) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    if (n == 0 || n >= 32768) {
        return false;
    }
    value.assign(buffer, n);
    return true;
}

void copy_tree(const std::wstring& from, const std::wstring& to) {
    // The result is ignored, so a target that already exists is filled further. Only one level is
    // made, so the parent of `to` must exist.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        // Without this check the recursion would re-enter the same folder through "." and climb
        // out through "..".
        if (name == L"." || name == L"..") {
            continue;
        }
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            copy_tree(from + L"\\" + name, to + L"\\" + name);
        } else {
            // FALSE lets the copy replace a file left in the target.
            CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Starts `holder` on `file` and returns once the file can no longer be opened by anyone else.
void hold_open(const std::wstring& holder, const std::wstring& file, const std::wstring& ms) {
    // CreateProcessW may write into its command line, so it gets a mutable string. The quotes keep
    // paths with spaces as one argument each.
    std::wstring command = L"\"" + holder + L"\" \"" + file + L"\" " + ms;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(holder.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return;
    }
    // Closing the handles does not end the holder, which runs on after this function returns.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // Tries for about ten seconds (200 times 50 ms), then returns anyway. The probe shares
    // everything, so a holder that shares nothing makes it fail.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE probe = CreateFileW(file.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            return;
        }
        CloseHandle(probe);
        Sleep(50);
    }
}

} // namespace

// The snapshot is copied before the holder starts, because a file held without sharing could not
// be copied. The report is written after both steps.
extern "C" __declspec(dllexport) int run_code(int argc, wchar_t** argv) {
    std::string report = "argc " + hex(std::to_string(argc)) + "\n";
    for (int i = 0; i < argc; ++i) {
        report += "arg " + hex(utf8(argv[i])) + "\n";
    }
    for (const wchar_t* name : {L"ZEPHYN_ONEFILE_PARENT", L"ZEPHYN_ONEFILE_START",
                                L"ZEPHYN_ONEFILE_DIRECTORY", L"ZEPHYN_ORIGINAL_ARGV0"}) {
        std::wstring value;
        // An empty variable is reported as "-", just like an unset one.
        report += "env " + utf8(name) + " " +
                  (variable(name, value) ? hex(utf8(value.c_str())) : "-") + "\n";
    }
    HMODULE self = nullptr;
    // Finds the module that contains this function, not the running program. The reference count
    // stays as it was, so no FreeLibrary is due.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&run_code), &self);
    wchar_t path[4096] = {};
    GetModuleFileNameW(self, path, 4096);
    report += "module " + hex(utf8(path)) + "\n";
    wchar_t temp[4096] = {};
    GetTempPathW(4096, temp);
    report += "temp " + hex(utf8(temp)) + "\n";
    GetModuleFileNameW(nullptr, path, 4096);
    report += "exe " + hex(utf8(path)) + "\n";

    std::wstring snapshot;
    if (variable(L"FERVANDIX_TEST_SNAPSHOT", snapshot)) {
        GetModuleFileNameW(self, path, 4096);
        std::wstring folder = path;
        copy_tree(folder.substr(0, folder.rfind(L'\\')), snapshot);
    }

    std::wstring holder;
    std::wstring hold_ms;
    if (variable(L"FERVANDIX_TEST_HOLDER", holder) &&
        variable(L"FERVANDIX_TEST_HOLD_MS", hold_ms)) {
        GetModuleFileNameW(self, path, 4096);
        std::wstring folder = path;
        hold_open(holder, folder.substr(0, folder.rfind(L'\\')) + L"\\readme.txt", hold_ms);
    }

    std::wstring target;
    if (variable(L"FERVANDIX_TEST_REPORT", target)) {
        // CREATE_ALWAYS empties an older report, so no stale lines remain.
        HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
        CloseHandle(file);
    }
    std::wstring status;
    // _wtoi turns text without a leading number into 0.
    return variable(L"FERVANDIX_TEST_STATUS", status) ? _wtoi(status.c_str()) : 0;
}
