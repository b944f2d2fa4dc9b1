#include "fileio/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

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

namespace fervandix::fileio {

namespace fs = std::filesystem;

std::string reason(const Error& error) {
    const bool writing = error.action == Action::Write;
    switch (error.kind) {
    case ErrorKind::NotFound:
        return "нет такого файла или папки";
    case ErrorKind::IsFolder:
        return "по этому пути находится папка";
    case ErrorKind::FolderDenied:
        return writing ? "нет прав на запись в эту папку" : "нет прав на доступ к папке";
    case ErrorKind::FileDenied:
        return writing ? "нет прав на запись в этот файл" : "нет прав на чтение этого файла";
    case ErrorKind::ReadOnlyDisk:
        return "диск доступен только для чтения";
    case ErrorKind::DiskFull:
        return "на диске нет места";
    case ErrorKind::Locked:
        return "файл занят другой программой";
    case ErrorKind::TooLarge:
        return "файл слишком велик";
    case ErrorKind::Other:
        break;
    }
    return error.detail.empty() ? std::string("неизвестная ошибка") : error.detail;
}

std::string message(const Error& error) {
    std::string_view action = "не удалось открыть файл";
    if (error.action == Action::Read)
        action = "не удалось прочитать файл";
    else if (error.action == Action::Write)
        action = "не удалось записать файл";
    return std::string(action) + " «" + error.path + "»: " + reason(error);
}

namespace {

std::atomic<unsigned> temp_counter{0};

// Part of every temporary name, so that names prepared in advance by someone else in a shared
// folder only cost a retry.
unsigned random_tag() {
    static thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<unsigned>(generator());
}

// ".<name>.tmp-<process>-<counter>-<random>" beside the target: hidden on Unix, and easy to
// recognise as an unfinished write by whoever cleans up after a crash.
// The target's part is shortened (at a character) when the whole would pass the 255 bytes a file
// name may have, so that a target of the longest legal name can still be written.
fs::path temp_path_for(const fs::path& target, unsigned long process) {
    constexpr std::size_t MAX_NAME_BYTES = 255;
    const std::string suffix = ".tmp-" + std::to_string(process) + "-" +
                               std::to_string(temp_counter++) + "-" + std::to_string(random_tag());
    std::string base = path_to_utf8(target.filename());
    const std::size_t room = MAX_NAME_BYTES - 1 - suffix.size();
    if (base.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    return target.parent_path() / path_from_utf8("." + base + suffix);
}

Error error_of(ErrorKind kind, Action action, const fs::path& path, std::string detail = {}) {
    return Error{kind, action, path_to_utf8(path), std::move(detail)};
}

} // namespace

#ifdef _WIN32

namespace {

std::wstring wide_from_utf8(std::string_view text) {
    if (text.empty())
        return {};
    // Without MB_ERR_INVALID_CHARS broken sequences become U+FFFD instead of failing.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size);
    return out;
}

std::string utf8_from_wide(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
    return out;
}

// The system's own words, in the language of the installed Windows.
std::string system_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string out;
    if (length > 0 && buffer != nullptr)
        out = utf8_from_wide(std::wstring_view(buffer, length));
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!out.empty() &&
           (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.empty())
        out = "системная ошибка " + std::to_string(code);
    return out;
}

struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    bool open() const { return handle != INVALID_HANDLE_VALUE; }
    bool close() {
        const bool ok = handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return ok;
    }
};

// Codes that mean the same on every stage.
ErrorKind common_kind(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
        return ErrorKind::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return ErrorKind::Locked;
    case ERROR_WRITE_PROTECT:
        return ErrorKind::ReadOnlyDisk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295: // ERROR_DISK_QUOTA_EXCEEDED, which not every set of headers names
        return ErrorKind::DiskFull;
    default:
        return ErrorKind::Other;
    }
}

Error win32_error(DWORD code, ErrorKind denied_as, Action action, const fs::path& path) {
    ErrorKind kind = code == ERROR_ACCESS_DENIED ? denied_as : common_kind(code);
    return error_of(kind, action, path, kind == ErrorKind::Other ? system_text(code) : "");
}

DWORD attributes_of(const fs::path& path) {
    return GetFileAttributesW(path.c_str());
}

} // namespace

fs::path path_from_utf8(std::string_view text) {
    return fs::path(wide_from_utf8(text));
}

std::string path_to_utf8(const fs::path& path) {
    return utf8_from_wide(path.native());
}

Result<std::string> read_file(const fs::path& path, std::uintmax_t max_size) {
    Handle file;
    file.handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!file.open()) {
        const DWORD code = GetLastError();
        // Opening a folder is refused as a denied access.
        const DWORD attributes = attributes_of(path);
        if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return error_of(ErrorKind::IsFolder, Action::Open, path);
        return win32_error(code, ErrorKind::FileDenied, Action::Open, path);
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.handle, &size))
        return win32_error(GetLastError(), ErrorKind::FileDenied, Action::Read, path);
    if (static_cast<std::uintmax_t>(size.QuadPart) > max_size)
        return error_of(ErrorKind::TooLarge, Action::Open, path);
    std::string data;
    data.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr))
            return win32_error(GetLastError(), ErrorKind::FileDenied, Action::Read, path);
        if (got == 0)
            break;
        // A file that grew while it was read is held to the same limit.
        if (static_cast<std::uintmax_t>(got) > max_size - data.size())
            return error_of(ErrorKind::TooLarge, Action::Open, path);
        data.append(buffer, got);
    }
    return data;
}

Status write_file_atomic(const fs::path& path, std::string_view bytes) {
    const DWORD old = attributes_of(path);
    if (old != INVALID_FILE_ATTRIBUTES) {
        if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return error_of(ErrorKind::IsFolder, Action::Write, path);
        if ((old & FILE_ATTRIBUTE_READONLY) != 0)
            return error_of(ErrorKind::FileDenied, Action::Write, path);
    }
    fs::path temp;
    Handle file;
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100 && !file.open(); ++attempt) {
        temp = temp_path_for(path, GetCurrentProcessId());
        file.handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        code = GetLastError();
        if (!file.open() && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!file.open())
        return win32_error(code, ErrorKind::FolderDenied, Action::Write, path);

    auto fail = [&](DWORD failure, ErrorKind denied_as) -> Status {
        file.close();
        DeleteFileW(temp.c_str());
        return win32_error(failure, denied_as, Action::Write, path);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(file.handle, bytes.data() + done, want, &written, nullptr))
            return fail(GetLastError(), ErrorKind::FolderDenied);
        done += written;
    }
    if (!FlushFileBuffers(file.handle))
        return fail(GetLastError(), ErrorKind::FolderDenied);
    if (!file.close())
        return fail(GetLastError(), ErrorKind::FolderDenied);
    // Write-through: the rename is on the disk when the call returns, which is what syncing the
    // folder gives elsewhere.
    if (!MoveFileExW(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD failure = GetLastError();
        // The temporary file was made in the folder, so a denied rename is about the target:
        // made read-only meanwhile, or open in a program that does not share deletion.
        const DWORD now = attributes_of(path);
        ErrorKind denied_as = ErrorKind::Locked;
        if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0)
            denied_as = ErrorKind::IsFolder;
        else if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_READONLY) != 0)
            denied_as = ErrorKind::FileDenied;
        return fail(failure, denied_as);
    }
    return {};
}

#else

namespace {

// The C library's texts follow the process locale, which is seldom Russian: the usual ones are
// said here, the rest passed on as the system gives them.
std::string errno_text(int code) {
    switch (code) {
    case EIO:
        return "ошибка ввода-вывода";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case ELOOP:
        return "слишком много символических ссылок в пути";
    case EINVAL:
        return "недопустимое имя или путь";
    case EXDEV:
        return "папки находятся на разных дисках";
    case EEXIST:
        return "файл уже существует";
    case EFBIG:
        return "файл слишком велик для этого диска";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    default:
        return std::strerror(code);
    }
}

Error errno_error(int code, Stage stage, Action action, const fs::path& path) {
    const ErrorKind kind = _kind_of_errno(code, stage);
    return error_of(kind, action, path, kind == ErrorKind::Other ? errno_text(code) : "");
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return _fd; }
    bool open() const { return _fd >= 0; }
    void reset(int fd) {
        close();
        _fd = fd;
    }
    // The result of close(2): a delayed write error shows up here on some file systems.
    bool close() {
        if (_fd < 0)
            return true;
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int _fd;
};

// The rename that replaced the file reaches the disk only with its folder; without this a power
// cut could bring back the old file. A folder that cannot be synced changes nothing already done.
void sync_folder(const fs::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.open())
        (void)::fsync(dir.get());
}

} // namespace

ErrorKind _kind_of_errno(int code, Stage stage) {
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return ErrorKind::NotFound;
    case EISDIR:
        return ErrorKind::IsFolder;
    case EROFS:
        return ErrorKind::ReadOnlyDisk;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ErrorKind::DiskFull;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return ErrorKind::Locked;
    case EACCES:
    case EPERM:
        // Creating or renaming in a folder needs the right to write into it; a sticky folder
        // refuses to replace another user's file with EPERM.
        if (stage == Stage::CreateTemp || stage == Stage::WriteTemp)
            return ErrorKind::FolderDenied;
        if (stage == Stage::Replace)
            return code == EPERM ? ErrorKind::FileDenied : ErrorKind::FolderDenied;
        return ErrorKind::FileDenied;
    default:
        return ErrorKind::Other;
    }
}

fs::path path_from_utf8(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const fs::path& path) {
    return path.native();
}

Result<std::string> read_file(const fs::path& path, std::uintmax_t max_size) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.open())
        return errno_error(errno, Stage::OpenForReading, Action::Open, path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return errno_error(errno, Stage::OpenForReading, Action::Read, path);
    if (S_ISDIR(info.st_mode))
        return error_of(ErrorKind::IsFolder, Action::Open, path);
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > max_size)
        return error_of(ErrorKind::TooLarge, Action::Open, path);
    std::string data;
    if (S_ISREG(info.st_mode))
        data.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno_error(errno, Stage::OpenForReading, Action::Read, path);
        }
        if (got == 0)
            break;
        // A file that grew while it was read, or a pipe, is held to the same limit.
        if (static_cast<std::uintmax_t>(got) > max_size - data.size())
            return error_of(ErrorKind::TooLarge, Action::Open, path);
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

Status write_file_atomic(const fs::path& path, std::string_view bytes) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return error_of(ErrorKind::IsFolder, Action::Write, path);
    // Renaming would replace a file its owner made read-only; refuse as writing into it would.
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        const int code = errno;
        if (_kind_of_errno(code, Stage::TargetCheck) != ErrorKind::Other)
            return errno_error(code, Stage::TargetCheck, Action::Write, path);
    }

    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::path temp;
    Descriptor fd;
    int code = 0;
    for (int attempt = 0; attempt < 100 && !fd.open(); ++attempt) {
        temp = temp_path_for(path, static_cast<unsigned long>(::getpid()));
        // O_EXCL opens only a name that does not exist yet, links included.
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        code = errno;
        if (!fd.open() && code != EEXIST)
            break;
    }
    if (!fd.open())
        return errno_error(code, Stage::CreateTemp, Action::Write, path);

    auto fail = [&](int failure, Stage stage) -> Status {
        fd.close();
        ::unlink(temp.c_str());
        return errno_error(failure, stage, Action::Write, path);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, Stage::WriteTemp);
        }
        done += static_cast<std::size_t>(written);
    }
    if (exists && ::fchmod(fd.get(), old.st_mode & 07777) != 0)
        return fail(errno, Stage::WriteTemp);
    if (::fsync(fd.get()) != 0)
        return fail(errno, Stage::WriteTemp);
    if (!fd.close())
        return fail(errno, Stage::WriteTemp);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(errno, Stage::Replace);
    sync_folder(folder);
    return {};
}

#endif

} // namespace fervandix::fileio
