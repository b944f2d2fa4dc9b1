// Copies a folder tree with CopyFileW and prints the milliseconds from this process's creation
// to the end of the copy, the same span the unpack benchmark measures for the launcher.
//   copy_tree.exe <from> <to>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// A FILETIME holds a count of 100 ns units in two 32-bit halves. The high half is widened before
// the shift, since shifting a 32-bit value by 32 is undefined.
ULONGLONG ticks(const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Creates the target folder before its contents and calls itself for subfolders. A target that
// already exists is accepted, and files in it are overwritten.
bool copy_tree(const std::wstring& from, const std::wstring& to) {
    if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            // In a do-while loop continue jumps to the condition, so the search still moves on to
            // the next entry.
            continue;
        }
        const std::wstring source = from + L"\\" + name;
        const std::wstring target = to + L"\\" + name;
        // The first failure ends the loop, and ok carries it up through the outer calls after each
        // has closed its search handle.
        ok = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                 ? copy_tree(source, target)
                 : CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
    } while (ok && FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!copy_tree(argv[1], argv[2])) {
        return 1;
    }
    QueryPerformanceCounter(&end);
    FILETIME now, created, exited, kernel, user;
    GetSystemTimeAsFileTime(&now);
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // 10000 units of 100 ns make a millisecond: 25000000 ticks print as 2500.0. The second number
    // is the copy alone, taken from the performance counter.
    std::printf("%.1f %.1f\n", static_cast<double>(ticks(now) - ticks(created)) / 10000.0,
                static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart));
    return 0;
}
