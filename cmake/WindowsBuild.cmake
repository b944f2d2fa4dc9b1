# The libraries of the Windows build (./dev.sh windows), under the names the layers link on
# Linux. Qt, libzip and libxml2 come from the cache that scripts/windows/deps.sh fills (its
# prefix on CMAKE_PREFIX_PATH and in FERVANDIX_WINDOWS_DEPS), zlib from Debian's mingw-w64
# package, the header-only JSON library from the host.

if(NOT FERVANDIX_WINDOWS_DEPS)
  message(FATAL_ERROR "The Windows build needs FERVANDIX_WINDOWS_DEPS, the prefix printed by "
    "scripts/windows/deps.sh (./dev.sh windows passes it)")
endif()

find_package(Threads REQUIRED)

# The static zlib: main.dll and the command-line tool carry their own copy, so the tool is one
# self-contained file. (Qt's core library imports zlib1.dll, which travels in the payload.)
find_library(FERVANDIX_ZLIB_STATIC NAMES libz.a REQUIRED)
set(ZLIB_LIBRARY ${FERVANDIX_ZLIB_STATIC} CACHE FILEPATH "zlib for the Windows build" FORCE)
find_package(ZLIB REQUIRED)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets)

# libzip's package leaves the zlib dependency to its user and does not say that its library is
# static; without ZIP_STATIC its header declares every function as imported from a DLL.
find_package(libzip CONFIG REQUIRED)
add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
target_link_libraries(PkgConfig::LIBZIP INTERFACE libzip::zip ZLIB::ZLIB)
target_compile_definitions(PkgConfig::LIBZIP INTERFACE ZIP_STATIC)

# The config package (not CMake's find module) brings LIBXML_STATIC along with the library.
find_package(libxml2 CONFIG REQUIRED)

# nlohmann-json is header-only and has no Windows build of its own: its folder from the host is
# put on the include path alone, so no other host header can shadow a mingw-w64 one.
find_path(FERVANDIX_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK ${FERVANDIX_NLOHMANN_INCLUDE}/nlohmann ${host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_headers})

# Programs and main.dll side by side at the top of the build folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The report's fonts are host files (Debian's fonts-dejavu-core), outside the Windows root the
# toolchain confines file searches to: found here, the layers' own search takes them as found.
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  find_file(FERVANDIX_FONT_${font} ${font}
    PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endforeach()

add_subdirectory(src)

# Windows entry points: both programs start at wmain (wide arguments, so Russian file names
# arrive intact); the desktop program has no console window. The command-line tool is linked
# statically and runs without any DLL beside it; it is handed out as it is, so without its
# symbols and debug information, most of its size otherwise.
target_link_options(fervandix PRIVATE -municode)
set_target_properties(fervandix PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(fervandix-cli PRIVATE -municode -static -s)

include(${CMAKE_CURRENT_LIST_DIR}/WindowsPayload.cmake)
