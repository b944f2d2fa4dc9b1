# What "VALMO Fervandix.exe" carries: the folder the program runs from once the launcher has
# unpacked it. Everything the program loads and nothing else; every binary stripped.
#
#   main.dll                          the application (loaded first by the launcher's child)
#   Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
#   platforms/qwindows.dll            Qt's Windows platform plugin (run_code adds the folder
#                                     to Qt's plugin paths)
#   libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll
#                                     the runtime of the posix-thread compiler Qt was built with
#   zlib1.dll                         imported by Qt6Core.dll
#   translations/                     Qt's own catalogues (dialogs and buttons in Russian)
#   assets/                           the document templates, the logo and the report's fonts
#
# The catalogues and assets are the ones cmake/RuntimeFiles.cmake lists for every delivery.
#
# The payload is staged in <build>/payload; the launcher around it is built with the launcher's
# own toolchain (the one its Wine tests use) from the native packer and icon that
# ./dev.sh windows builds first (FERVANDIX_PACKER, FERVANDIX_ICON).

set(FERVANDIX_PACKER "" CACHE FILEPATH "The native fervandix-pack")
set(FERVANDIX_ICON "" CACHE FILEPATH "The launcher's icon group made from assets/logo.png")
set(FERVANDIX_QT_TRANSLATIONS /usr/share/qt6/translations CACHE PATH
  "Folder of Qt's catalogues (Debian's qt6-translations-l10n)")

# The compiler's runtime libraries, where the compiler itself finds them.
set(runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not find ${dll}")
  endif()
  get_filename_component(found ${found} REALPATH)
  list(APPEND runtime_dlls ${found})
endforeach()
get_filename_component(zlib_dir ${FERVANDIX_ZLIB_STATIC} DIRECTORY)
set(zlib_dll ${zlib_dir}/zlib1.dll)
if(NOT EXISTS ${zlib_dll})
  message(FATAL_ERROR "${zlib_dll} is missing (Debian package libz-mingw-w64)")
endif()
set(qt_catalogues)
foreach(catalogue IN LISTS FERVANDIX_QT_CATALOGUES)
  if(NOT EXISTS ${FERVANDIX_QT_TRANSLATIONS}/${catalogue})
    message(FATAL_ERROR "${FERVANDIX_QT_TRANSLATIONS}/${catalogue} is missing "
      "(Debian package qt6-translations-l10n)")
  endif()
  list(APPEND qt_catalogues ${FERVANDIX_QT_TRANSLATIONS}/${catalogue})
endforeach()

# One "place<TAB>source" line per file; the staging script copies, strips and checks them.
set(payload_lines
  "main.dll\t$<TARGET_FILE:fervandix_app>"
  "Qt6Core.dll\t$<TARGET_FILE:Qt6::Core>"
  "Qt6Gui.dll\t$<TARGET_FILE:Qt6::Gui>"
  "Qt6Widgets.dll\t$<TARGET_FILE:Qt6::Widgets>"
  "platforms/qwindows.dll\t$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>"
  "zlib1.dll\t${zlib_dll}")
foreach(catalogue IN LISTS FERVANDIX_QT_CATALOGUES)
  list(APPEND payload_lines "translations/${catalogue}\t${FERVANDIX_QT_TRANSLATIONS}/${catalogue}")
endforeach()
foreach(dll IN LISTS runtime_dlls)
  get_filename_component(name ${dll} NAME)
  list(APPEND payload_lines "${name}\t${dll}")
endforeach()
set(asset_files ${FERVANDIX_RUNTIME_ASSETS})
foreach(asset IN LISTS asset_files)
  list(APPEND payload_lines "assets/${asset}\t${PROJECT_SOURCE_DIR}/assets/${asset}")
endforeach()
# The fonts the reports embed, as every build of the program carries them.
get_property(font_files GLOBAL PROPERTY FERVANDIX_FONT_FILES)
foreach(font_file IN LISTS font_files)
  get_filename_component(font ${font_file} NAME)
  list(APPEND payload_lines "assets/fonts/${font}\t${font_file}")
endforeach()
list(JOIN payload_lines "\n" payload_text)
set(payload_manifest ${CMAKE_BINARY_DIR}/payload-files.txt)
file(GENERATE OUTPUT ${payload_manifest} CONTENT "${payload_text}\n")

set(payload_dir ${CMAKE_BINARY_DIR}/payload)
set(payload_stamp ${CMAKE_BINARY_DIR}/payload.stamp)
list(TRANSFORM asset_files PREPEND ${PROJECT_SOURCE_DIR}/assets/ OUTPUT_VARIABLE asset_paths)
add_custom_command(OUTPUT ${payload_stamp}
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${payload_manifest} -DSTAGE=${payload_dir}
          -DSTRIP=${CMAKE_STRIP} -P ${CMAKE_CURRENT_LIST_DIR}/StageWindowsPayload.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${payload_stamp}
  DEPENDS ${payload_manifest} ${CMAKE_CURRENT_LIST_DIR}/StageWindowsPayload.cmake
          fervandix_app $<TARGET_FILE:fervandix_app> $<TARGET_FILE:Qt6::Core>
          $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
          $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> ${runtime_dlls} ${zlib_dll}
          ${qt_catalogues} ${asset_paths} ${font_files}
  COMMENT "Staging the payload of VALMO Fervandix.exe in ${payload_dir}"
  VERBATIM)
add_custom_target(fervandix_payload ALL DEPENDS ${payload_stamp})

if(NOT FERVANDIX_PACKER OR NOT FERVANDIX_ICON)
  message(STATUS "No FERVANDIX_PACKER/FERVANDIX_ICON: the payload is staged, the launcher is "
    "not built (./dev.sh windows passes both)")
  return()
endif()

include(ExternalProject)
set(launcher_dir ${CMAKE_BINARY_DIR}/launcher)
set(launcher_exe "${launcher_dir}/VALMO Fervandix.exe")
ExternalProject_Add(fervandix_launcher_win
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/launcher/win
  BINARY_DIR ${launcher_dir}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DFERVANDIX_WERROR=${FERVANDIX_WERROR}
    -DFERVANDIX_PACKER=${FERVANDIX_PACKER}
    -DFERVANDIX_ICON=${FERVANDIX_ICON}
    -DFERVANDIX_PAYLOAD_DIR=${payload_dir}
    -DFERVANDIX_LAUNCHER_TESTS=OFF
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS fervandix_payload)
add_custom_target(fervandix_windows ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${launcher_exe}
          "${CMAKE_BINARY_DIR}/VALMO Fervandix.exe"
  DEPENDS fervandix_launcher_win fervandix-cli fervandix
  COMMENT "VALMO Fervandix.exe"
  VERBATIM)
