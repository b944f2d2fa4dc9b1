/*
 * Reads whole files into memory and replaces files on disk in one step, with a Windows and a POSIX
 * implementation chosen at compile time. A save creates a new file beside the target, writes and
 * flushes every byte, closes it and then renames it over the target, in that order; a failure
 * along the way deletes the new file and returns an error with the system's reason. The temporary
 * names draw on one process-wide counter.
 */
#include "ooxml/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fervandix::ooxml {

namespace {

// Atomic, so that saves running at once on several threads get different numbers; the process id
// in the name keeps processes apart.
std::atomic<unsigned> temp_counter{0};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace

#ifdef _WIN32

namespace {

// Gives an empty string for empty input and for bytes that are not valid UTF-8, which callers
// report as an invalid file name. The first conversion call measures, the second fills: the 6
// bytes of "é.txt" become 5 wide characters. The length is passed in, so no terminator is counted.
std::wstring to_wide(const std::string& text) {
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        out.data(), size);
    return out;
}

std::string system_reason(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text itself and stores its address through
    // this argument, hence the cast of a pointer to a pointer; the text must go back through
    // LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string out;
    if (length > 0 && buffer != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr,
                                             0, nullptr, nullptr);
        out.assign(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), out.data(), size, nullptr,
                            nullptr);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
            out.pop_back();
    }
    if (buffer != nullptr)
        LocalFree(buffer);
    if (out.empty())
        out = "system error " + std::to_string(code);
    return out;
}

bool is_access_error(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
           code == ERROR_LOCK_VIOLATION || code == ERROR_WRITE_PROTECT;
}

Error system_error(const std::string& what, const std::string& path, DWORD code) {
    return Error{what + " " + quoted(path) + ": " + system_reason(code),
                 is_access_error(code) ? ErrorKind::AccessDenied : ErrorKind::Other};
}

// Closes the file on every early return. Code that closes the handle itself must reset it to
// INVALID_HANDLE_VALUE, or the destructor would close it a second time.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

} // namespace

Result<std::string> read_file(const std::string& path) {
    const std::wstring wide = to_wide(path);
    if (wide.empty())
        return make_error("invalid file name " + quoted(path));
    Handle file;
    file.handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE)
        return system_error("cannot open", path, GetLastError());
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.handle, &size))
        return system_error("cannot read", path, GetLastError());
    std::string data;
    data.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB: a 2.5 GiB file needs
        // at least three calls.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        if (!ReadFile(file.handle, data.data() + done, want, &got, nullptr))
            return system_error("cannot read", path, GetLastError());
        if (got == 0)
            break;
        done += got;
    }
    data.resize(done);
    return data;
}

Status write_file_atomic(const std::string& path, std::string_view bytes) {
    const std::wstring target = to_wide(path);
    if (target.empty())
        return make_error("invalid file name " + quoted(path));
    // ".<name>.tmp-<pid>-<n>" beside the target, as on Linux, so that whoever cleans up after
    // an interrupted write finds the leftovers under the same name on both systems.
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::size_t name_at = slash == std::wstring::npos ? 0 : slash + 1;
    // For "C:\docs\a.docx" the last separator is at 7, the name starts at 8 and the prefix is
    // "C:\docs\.a.docx.tmp-".
    const std::wstring prefix =
        target.substr(0, name_at) + L"." + target.substr(name_at) + L".tmp-";
    std::wstring temp;
    Handle file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(temp_counter++);
        // CREATE_NEW fails when the name is taken, so a leftover is not overwritten and the loop
        // tries the next number; any other error ends the loop at once.
        file.handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file.handle == INVALID_HANDLE_VALUE)
        return system_error("cannot save", path, GetLastError());

    auto fail = [&](DWORD code) -> Status {
        // The handle was opened without sharing, so the file cannot be deleted until it is closed.
        // The error code came in by value before these calls could change it.
        CloseHandle(file.handle);
        file.handle = INVALID_HANDLE_VALUE;
        DeleteFileW(temp.c_str());
        return system_error("cannot save", path, code);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(file.handle, bytes.data() + done, want, &written, nullptr))
            return fail(GetLastError());
        done += written;
    }
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (!FlushFileBuffers(file.handle))
        return fail(GetLastError());
    // The rename would hit a sharing violation while this handle is open.
    CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(temp.c_str());
        return system_error("cannot save", path, code);
    }
    return {};
}

#else

namespace {

bool is_access_error(int code) {
    return code == EACCES || code == EPERM || code == EROFS || code == ETXTBSY || code == EBUSY;
}

Error system_error(const std::string& what, const std::string& path, int code) {
    return Error{what + " " + quoted(path) + ": " + std::generic_category().message(code),
                 is_access_error(code) ? ErrorKind::AccessDenied : ErrorKind::Other};
}

// "a.docx" gives ".", "/a.docx" gives "/" and "/tmp/a.docx" gives "/tmp".
std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_name_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

Result<std::string> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return system_error("cannot open", path, errno);
    struct stat info {};
    // Opening a directory for reading succeeds on POSIX, so it is caught here. The zeroed struct
    // does not look like a directory, so a failed fstat reports errno.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return system_error("cannot read", path, code);
    }
    std::string data;
    char buffer[64 * 1024];
    // Reads until the end instead of relying on the size from fstat, which may change while
    // reading or be zero for special files.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            return system_error("cannot read", path, code);
        }
        if (got == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return data;
}

Status write_file_atomic(const std::string& path, std::string_view bytes) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return system_error("cannot save", path, EISDIR);
    // Renaming would replace a file its owner made read-only; refuse as writing into it would.
    if (exists && ::access(path.c_str(), W_OK) != 0 && is_access_error(errno))
        return system_error("cannot save", path, errno);

    const std::string prefix =
        directory_of(path) + "/." + file_name_of(path) + ".tmp-" + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + std::to_string(temp_counter++);
        // O_EXCL makes a taken name fail with EEXIST, which moves the loop on to the next number.
        // The mode is cut by the umask and stays so for a new file; a replaced file's mode is
        // copied further down.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return system_error("cannot save", path, errno);

    auto fail = [&](int code) -> Status {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        return system_error("cannot save", path, code);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(written);
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    // Cleared before the result is checked, so that fail does not close the descriptor again.
    fd = -1;
    if (closed != 0)
        return fail(errno);
    // Both names are in the same directory, which lets rename swap the file in atomically: readers
    // see either the old content or the new one.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(errno);
    return {};
}

#endif

} // namespace fervandix::ooxml
