// Application library for the unpack benchmark: `run_code` appends to FERVANDIX_BENCH_REPORT the
// milliseconds from the parent's creation to this call (parent start-up, unpacking and the
// child's start) and from the parent's creation to the child's (start-up and unpacking alone),
// then returns at once.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

ULONGLONG ticks(const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

extern "C" __declspec(dllexport) int run_code(int, wchar_t**) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    wchar_t value[64] = {};
    wchar_t report[4096] = {};
    if (!GetEnvironmentVariableW(L"ZEPHYN_ONEFILE_PARENT", value, 64) ||
        !GetEnvironmentVariableW(L"FERVANDIX_BENCH_REPORT", report, 4096)) {
        return 3;
    }
    HANDLE parent =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, std::wcstoul(value, nullptr, 10));
    FILETIME created, exited, kernel, user;
    if (!parent || !GetProcessTimes(parent, &created, &exited, &kernel, &user)) {
        return 4;
    }
    CloseHandle(parent);
    FILETIME child_created;
    GetProcessTimes(GetCurrentProcess(), &child_created, &exited, &kernel, &user);
    FILE* out = _wfopen(report, L"a");
    if (!out) {
        return 5;
    }
    std::fprintf(out, "%.1f %.1f\n", static_cast<double>(ticks(now) - ticks(created)) / 10000.0,
                 static_cast<double>(ticks(child_created) - ticks(created)) / 10000.0);
    std::fclose(out);
    return 0;
}
