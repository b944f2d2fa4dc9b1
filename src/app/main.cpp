/*
 * Passes the command line to run_code(), wide on Windows, and returns its result.
 */
#include "app/run_code.h"

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
    return run_code(argc, argv);
}
#else
int main(int argc, char** argv) {
    return run_code(argc, argv);
}
#endif
