# Cross-compiling for 64-bit Windows with the posix-thread compilers of mingw-w64
# (g++-mingw-w64-x86-64-posix). Qt needs std::thread and std::mutex, which only the posix
# flavour provides, and the application must use the same libstdc++ as the Qt it links.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FERVANDIX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FERVANDIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FERVANDIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FERVANDIX_MINGW_PREFIX}-windres)

# The cached Windows libraries (scripts/windows/deps.sh) are searched beside the system root.
set(CMAKE_FIND_ROOT_PATH /usr/${FERVANDIX_MINGW_PREFIX} ${FERVANDIX_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FERVANDIX_WINDOWS_DEPS)
