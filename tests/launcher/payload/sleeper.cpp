// Prints its process id, then stays alive until standard input reaches its end. The launcher
// tests use it as a live process that is not the launcher.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("%lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
    std::fflush(stdout);
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
    return 0;
}
