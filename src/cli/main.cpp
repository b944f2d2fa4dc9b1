#include "cli/cli_app.h"

#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

std::string to_utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

} // namespace

// Arguments arrive as UTF-16 and are passed on as UTF-8, as on Linux, so Cyrillic file names
// never pass through the ANSI code page. The streams carry the same bytes as on Linux: no
// "\r\n" for "\n", and the Russian messages as UTF-8 also on a console.
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT console_page = GetConsoleOutputCP();
    if (console_page != 0) {
        SetConsoleOutputCP(CP_UTF8);
    }
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(to_utf8(argv[i]));
    }
    // Progress only where someone watches: standard error a console, not a file or a pipe.
    const bool watched = _isatty(_fileno(stderr)) != 0;
    const int status = fervandix::cli::run(args, std::cin, std::cout, std::cerr, watched);
    std::cout.flush();
    std::cerr.flush();
    if (console_page != 0) {
        SetConsoleOutputCP(console_page);
    }
    return status;
}

#else

#include <unistd.h>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Progress only where someone watches: standard error a terminal, not a file or a pipe.
    return fervandix::cli::run(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}

#endif
