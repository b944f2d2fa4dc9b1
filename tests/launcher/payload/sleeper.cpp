// A process that is not the launcher, for the launcher tests.
//   sleeper.exe               prints its process id, then lives until standard input ends
//   sleeper.exe <file> <ms>   holds <file> open without any sharing for <ms> milliseconds
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc == 3) {
        HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return 1;
        }
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
        CloseHandle(file);
        return 0;
    }
    std::printf("%lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
    std::fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
    return 0;
}
