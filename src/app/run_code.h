#pragma once

// The application's entry: start-up, the event loop, and its result as the exit status. The
// single-file launcher's child instance calls it on Windows, where it takes the wide argument
// vector; elsewhere it takes the ordinary one.
#if defined(_WIN32)
#if defined(FERVANDIX_APP_BUILDING)
#define FERVANDIX_APP_API __declspec(dllexport)
#else
#define FERVANDIX_APP_API __declspec(dllimport)
#endif
#else
#define FERVANDIX_APP_API __attribute__((visibility("default")))
#endif

#if defined(_WIN32)
extern "C" FERVANDIX_APP_API int run_code(int argc, wchar_t** argv);
#else
extern "C" FERVANDIX_APP_API int run_code(int argc, char** argv);
#endif
