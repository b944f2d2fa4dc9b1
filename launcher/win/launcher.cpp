// The Windows program of the single-file launcher.
//
// Started by the user, an instance is the parent: it unpacks the payload container (resource 27)
// into "{TEMP}\VALMO_{PID}", starts itself again with the same arguments, waits and removes the
// directory. Started by a parent, it is the child: it loads the first unpacked entry and hands
// the process arguments to its `run_code`. Both find the same directory because the parent puts
// its id into ZEPHYN_ONEFILE_PARENT.

#include "command_line.h"
#include "dir_spec.h"
#include "directory_maker.h"
#include "payload_reader.h"
#include "platform.h"

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace fervandix::launcher {
namespace {

constexpr WORD PAYLOAD_RESOURCE_ID = 27;
constexpr DWORD CHUNK_BYTES = 32768;
constexpr DWORD OWN_PATH_CAPACITY = 4097;
constexpr DWORD PARENT_PATH_CAPACITY = 2048;
constexpr DWORD CLEANUP_WAIT_MS = 5000;
constexpr int DELETE_RETRIES = 20;
constexpr DWORD DELETE_RETRY_SLEEP_MS = 100;
constexpr int FAILURE_STATUS = 2;

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
std::u16string u16(const wchar_t* text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

std::string utf8(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, source, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, source, length, out.data(), size, nullptr, nullptr);
    return out;
}

// Ends the process at once, with abort()'s status 3. The C runtime's abort() may report through a
// message box in a GUI-subsystem program and wait for a click, which nobody may be there to give.
[[noreturn]] void abort_now() {
    std::fflush(nullptr);
    std::_Exit(3);
}

std::wstring ascii_wide(std::string_view name) {
    return std::wstring(name.begin(), name.end());
}

// Messages to standard output are whole lines.
void say(const char* message) {
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// "<message> ([Error <code>] <system text>)" on standard error, with the system's English text.
void report_system_error(const char* message) {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                   reinterpret_cast<char*>(&text), 0, nullptr);
    std::fprintf(stderr, "%s ([Error %ld] %s)\n", message, static_cast<long>(code),
                 text ? text : "");
    std::fflush(stderr);
    LocalFree(text);
}

class WinPlatform : public Platform {
  public:
    explicit WinPlatform(const wchar_t* argv0) : argv0_(u16(argv0)) {}

    std::u16string temp_directory() override {
        std::vector<wchar_t> buffer(PATH_CAPACITY);
        const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0 || n >= buffer.size()) {
            return {};
        }
        return u16(buffer.data());
    }
    std::u16string program_argument() override { return argv0_; }
    std::optional<std::u16string> known_folder(KnownFolder folder) override {
        wchar_t buffer[MAX_PATH] = {};
        const int id = folder == KnownFolder::Profile ? CSIDL_PROFILE : CSIDL_LOCAL_APPDATA;
        if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
            return std::nullopt;
        }
        return u16(buffer);
    }
    std::uint32_t current_process_id() override { return GetCurrentProcessId(); }
    std::int64_t system_time() override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                                         now.dwLowDateTime);
    }
    std::optional<std::u16string> read_variable(std::string_view name) override {
        const std::wstring key = ascii_wide(name);
        std::vector<wchar_t> buffer(MAX_VARIABLE_LENGTH + 1);
        SetLastError(ERROR_SUCCESS);
        DWORD n =
            GetEnvironmentVariableW(key.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n >= buffer.size()) {
            // Longer than any value the launcher accepts; read it whole all the same so the
            // caller sees its real length.
            buffer.resize(n);
            n = GetEnvironmentVariableW(key.c_str(), buffer.data(),
                                        static_cast<DWORD>(buffer.size()));
        }
        if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), n);
    }
    void write_variable(std::string_view name, const std::u16string& value) override {
        SetEnvironmentVariableW(ascii_wide(name).c_str(), wide(value));
    }
    void remove_variable(std::string_view name) override {
        SetEnvironmentVariableW(ascii_wide(name).c_str(), nullptr);
    }
    [[noreturn]] void abort_process() override { abort_now(); }
    [[noreturn]] void fail_expansion(std::u16string_view spec) override {
        std::fprintf(stderr, "Error, couldn't runtime expand spec '%s'.\n", utf8(spec).c_str());
        std::fflush(stderr);
        abort_now();
    }

  private:
    std::u16string argv0_;
};

// State shared by the main thread and the console-event thread. The lock is held for the whole
// cleanup, so the child handle is closed once and two deletions never overlap.
struct Shared {
    CRITICAL_SECTION lock;
    HANDLE child = nullptr;
    bool unpacked = false;
    char16_t unpack_dir[PATH_CAPACITY] = {};
} shared;

void delete_unpack_dir() {
    // The shell wants a list of paths ending in an empty one.
    std::wstring from(wide(shared.unpack_dir));
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.pTo = L"";
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    operation.lpszProgressTitle = L"";
    SHFileOperationW(&operation);
}

void cleanup() {
    EnterCriticalSection(&shared.lock);
    if (shared.child) {
        if (WaitForSingleObject(shared.child, CLEANUP_WAIT_MS) != WAIT_OBJECT_0) {
            TerminateProcess(shared.child, 0);
        }
        CloseHandle(shared.child);
        shared.child = nullptr;
    }
    if (shared.unpacked) {
        delete_unpack_dir();
        // Another process may still hold a file open for a moment; give up silently after ~2 s.
        for (int attempt = 0; attempt < DELETE_RETRIES; ++attempt) {
            const DWORD attributes = GetFileAttributesW(wide(shared.unpack_dir));
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                break;
            }
            Sleep(DELETE_RETRY_SLEEP_MS);
            delete_unpack_dir();
        }
    }
    LeaveCriticalSection(&shared.lock);
}

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        cleanup();
        // Not handled: the default handler still ends the process.
        return FALSE;
    default:
        return FALSE;
    }
}

// Path used to decide whether another process runs this same executable: the final path of the
// file, without the "\\?\" prefix where a plain path says the same, and with its directory in
// 8.3 form so that differently spelled routes to one file compare equal. Nothing when the file
// cannot be opened.
std::optional<std::wstring> normalised_path(const wchar_t* path) {
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::wstring result = path;
    using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    const FARPROC proc =
        GetProcAddress(GetModuleHandleW(L"Kernel32.dll"), "GetFinalPathNameByHandleW");
    if (proc) {
        const auto final_path = reinterpret_cast<FinalPathFn>(reinterpret_cast<void*>(proc));
        std::vector<wchar_t> buffer(OWN_PATH_CAPACITY);
        const DWORD n = final_path(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
        if (n >= buffer.size()) {
            abort_now();
        }
        if (n > 0) {
            result.assign(buffer.data(), n);
        }
    }
    CloseHandle(file);

    const std::wstring unc_prefix = L"\\\\?\\UNC\\";
    const std::wstring long_prefix = L"\\\\?\\";
    if (result.compare(0, unc_prefix.size(), unc_prefix) == 0) {
        result = L"\\\\" + result.substr(unc_prefix.size());
    } else if (result.compare(0, long_prefix.size(), long_prefix) == 0) {
        const std::wstring rest = result.substr(long_prefix.size());
        if (rest == path) {
            result = path;
        } else if (rest.size() >= 2 && iswalpha(rest[0]) && rest[1] == L':') {
            result = rest;
        }
    }

    const std::size_t cut = result.rfind(L'\\');
    if (cut != std::wstring::npos) {
        const std::wstring directory = result.substr(0, cut);
        std::vector<wchar_t> shortened(OWN_PATH_CAPACITY);
        const DWORD n = GetShortPathNameW(directory.c_str(), shortened.data(),
                                          static_cast<DWORD>(shortened.size()));
        if (n >= shortened.size()) {
            abort_now();
        }
        if (n > 0) {
            result = std::wstring(shortened.data(), n) + result.substr(cut);
        }
    }
    return result;
}

const std::wstring& own_path() {
    static const std::wstring path = [] {
        std::vector<wchar_t> buffer(OWN_PATH_CAPACITY);
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), OWN_PATH_CAPACITY);
        if (n == 0 || n >= OWN_PATH_CAPACITY) {
            abort_now();
        }
        return std::wstring(buffer.data(), n);
    }();
    return path;
}

const std::wstring& own_normalised_path() {
    static const std::wstring path = [] {
        auto normalised = normalised_path(own_path().c_str());
        if (!normalised) {
            abort_now();
        }
        return *normalised;
    }();
    return path;
}

// True when ZEPHYN_ONEFILE_PARENT names a running instance of this executable. Otherwise a
// variable that was inherited from elsewhere is dropped together with the start time.
bool started_by_parent(Platform& platform) {
    const auto variable = environment_value(platform, VAR_PARENT);
    if (!variable) {
        return false;
    }
    bool child = false;
    if (const auto id = parse_process_id(*variable)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, *id);
        if (process) {
            std::vector<wchar_t> buffer(PARENT_PATH_CAPACITY);
            const DWORD n =
                K32GetModuleFileNameExW(process, nullptr, buffer.data(), PARENT_PATH_CAPACITY);
            // A process whose executable cannot be opened is not an instance of this one; a
            // stale variable naming it must not stop the program.
            std::optional<std::wstring> parent_path;
            if (n > 0) {
                parent_path = normalised_path(buffer.data());
            }
            const std::wstring& own = own_normalised_path();
            CloseHandle(process);
            child = parent_path && *parent_path == own;
        }
    }
    if (!child) {
        platform.remove_variable(VAR_PARENT);
        platform.remove_variable(VAR_START);
    }
    return child;
}

const std::uint8_t* open_payload() {
    HRSRC resource =
        FindResourceA(nullptr, MAKEINTRESOURCEA(PAYLOAD_RESOURCE_ID), MAKEINTRESOURCEA(10));
    if (!resource) {
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(nullptr, resource);
    return loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
}

int run_application(int argc, wchar_t** argv, const std::u16string& library) {
    AddDllDirectory(wide(shared.unpack_dir));
    HMODULE module =
        LoadLibraryExW(wide(library), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                           LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        report_system_error("Error, load DLL.");
        return FAILURE_STATUS;
    }
    using RunCode = int (*)(int, wchar_t**);
    const FARPROC entry = GetProcAddress(module, "run_code");
    if (!entry) {
        say("Error, DLL entry point not found.");
        return FAILURE_STATUS;
    }
    return reinterpret_cast<RunCode>(reinterpret_cast<void*>(entry))(argc, argv);
}

int start_child(Platform& platform, const wchar_t* argv0) {
    const std::wstring& reported = own_path();
    platform.write_variable(VAR_DIRECTORY, u16(reported.substr(0, reported.rfind(L'\\')).c_str()));
    platform.write_variable(VAR_ORIGINAL_ARGV0, u16(argv0));

    std::vector<wchar_t> application(PATH_CAPACITY);
    const DWORD length = GetModuleFileNameW(nullptr, application.data(), PATH_CAPACITY);
    if (length == 0 || length >= PATH_CAPACITY) {
        abort_now();
    }

    // The child gets the parent's own command line back, split the way the shell splits it,
    // with element 0 replaced by the full path of this executable.
    std::vector<std::u16string> arguments{u16(application.data())};
    int count = 0;
    if (LPWSTR* parts = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            arguments.push_back(u16(parts[i]));
        }
        LocalFree(parts);
    }
    const auto line = join_command_line(arguments);
    if (!line) {
        abort_now();
    }
    std::vector<wchar_t> command(line->begin(), line->end());
    command.push_back(L'\0');

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    // Held from the start of the child until its handle is stored: a console event in between
    // then waits here and its cleanup can still end the child, instead of deleting the folder
    // under a child it does not know about.
    EnterCriticalSection(&shared.lock);
    if (!CreateProcessW(application.data(), command.data(), nullptr, nullptr, TRUE,
                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &info)) {
        const DWORD error = GetLastError();
        LeaveCriticalSection(&shared.lock);
        SetLastError(error);
        report_system_error("Error, couldn't launch child");
        return FAILURE_STATUS;
    }
    CloseHandle(info.hThread);

    // The main thread waits on its own duplicate: the shared handle may be closed by a cleanup
    // on the console-event thread, and a handle must not be closed while it is being waited on.
    HANDLE waited = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (DuplicateHandle(self, info.hProcess, self, &waited, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        shared.child = info.hProcess;
    } else {
        waited = info.hProcess;
    }
    LeaveCriticalSection(&shared.lock);
    WaitForSingleObject(waited, INFINITE);
    DWORD status = 0;
    if (!GetExitCodeProcess(waited, &status)) {
        status = 1;
    }
    CloseHandle(waited);
    cleanup();
    return static_cast<int>(status);
}

int run(int argc, wchar_t** argv) {
    InitializeCriticalSection(&shared.lock);
    const wchar_t* argv0 = argc > 0 && argv[0] ? argv[0] : L"";
    SetDllDirectoryW(L"");

    WinPlatform platform(argv0);
    const bool child = started_by_parent(platform);
    if (!child) {
        platform.write_variable(VAR_PARENT, decimal(GetCurrentProcessId()));
    }
    const bool expanded = expand_spec(platform, UNPACK_DIR_SPEC, shared.unpack_dir, PATH_CAPACITY);
    const std::uint8_t* payload = open_payload();
    if (!expanded) {
        platform.fail_expansion(UNPACK_DIR_SPEC);
    }
    if (!child && !SetConsoleCtrlHandler(on_console_event, TRUE)) {
        say("Error, failed to register signal handler.");
        return FAILURE_STATUS;
    }
    PayloadReader reader(payload);
    if (!payload || !reader.check_header()) {
        say("Error, couldn't find attached data header.");
        return FAILURE_STATUS;
    }
    EnterCriticalSection(&shared.lock);
    shared.unpacked = true;
    LeaveCriticalSection(&shared.lock);

    DirectoryMaker directories(platform, [](const std::u16string& path) {
        return CreateDirectoryW(wide(path), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    });
    const std::u16string unpack_dir(shared.unpack_dir);
    std::u16string library;
    std::u16string name;
    for (;;) {
        const auto result = reader.next_name(name);
        // A name without room for its terminator, or no entry at all, means the container was
        // not made by the packer; stop before anything half-unpacked can be run.
        if (result == PayloadReader::NameResult::TooLong ||
            (result == PayloadReader::NameResult::End && library.empty())) {
            say("Error, attached data is damaged.");
            if (!child) {
                cleanup();
            }
            return FAILURE_STATUS;
        }
        if (result == PayloadReader::NameResult::End) {
            break;
        }
        const std::u16string target = unpack_dir + u'\\' + name;
        if (target.size() >= PATH_CAPACITY) {
            abort_now();
        }
        if (library.empty()) {
            library = target;
            if (child) {
                return run_application(argc, argv, library);
            }
        }
        std::uint64_t left = reader.next_size();
        directories.ensure_parents(target);
        HANDLE file = CreateFileW(wide(target), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "Error, failed to open '%s' for writing.\n", utf8(target).c_str());
            std::fflush(stderr);
            return FAILURE_STATUS;
        }
        const std::uint8_t* data = reader.take_data(left);
        while (left > 0) {
            const DWORD chunk = left < CHUNK_BYTES ? static_cast<DWORD>(left) : CHUNK_BYTES;
            DWORD written = 0;
            if (!WriteFile(file, data, chunk, &written, nullptr) || written != chunk) {
                report_system_error("Error, couldn't unpack file to target path.");
                return FAILURE_STATUS;
            }
            data += chunk;
            left -= chunk;
        }
        CloseHandle(file);
    }
    return start_child(platform, argv0);
}

} // namespace
} // namespace fervandix::launcher

int wmain(int argc, wchar_t** argv) {
    return fervandix::launcher::run(argc, argv);
}
