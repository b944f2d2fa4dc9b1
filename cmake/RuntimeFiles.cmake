# The files the programs read from disk at run time, and where an installed program keeps them.
# One list for every way the program is delivered: the build folder, the Debian package and the
# Windows application folder all take their files from here.

# Read from disk at run time, relative to assets/: the splash and window logo and the document
# templates.
set(FERVANDIX_RUNTIME_ASSETS
  "logo.png"
  "ТТР - Участок 1.xlsx"
  "Спецификация - Участок 1.xlsx"
  "Спецификация-кровля - Участок 1.xlsx"
  "Опросный лист - Участок 1.docx")

# Compiled into the user interface as Qt resources; they need not travel with the program.
set(FERVANDIX_COMPILED_ASSETS
  "arrow-down.png"
  "arrow-up.png"
  "check-mark.png")

# Qt's own catalogues the program loads (Russian file dialogs and standard buttons). The Debian
# package takes them from Qt's installed translations (qt6-translations-l10n); a self-contained
# build carries them in translations/ beside the program.
set(FERVANDIX_QT_CATALOGUES "qtbase_ru.qm")

# The installed layout: the resource lookup finds share/fervandix from bin, and the programs
# find the application library, private to them, through their run path in a folder of the
# program's own under the (multiarch) library folder.
set(FERVANDIX_INSTALL_BINDIR "bin")
set(FERVANDIX_INSTALL_DATADIR "share/fervandix")
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(FERVANDIX_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/fervandix")
else()
  set(FERVANDIX_INSTALL_LIBDIR "lib/fervandix")
endif()

# A file added to assets/ must be placed in one of the two lists, or an installed program would
# lack what the build folder has.
file(GLOB _fervandix_assets_on_disk RELATIVE ${PROJECT_SOURCE_DIR}/assets
  ${PROJECT_SOURCE_DIR}/assets/*)
foreach(_asset IN LISTS _fervandix_assets_on_disk)
  if(NOT _asset IN_LIST FERVANDIX_RUNTIME_ASSETS AND NOT _asset IN_LIST FERVANDIX_COMPILED_ASSETS)
    message(FATAL_ERROR "assets/${_asset} is in neither FERVANDIX_RUNTIME_ASSETS nor "
                        "FERVANDIX_COMPILED_ASSETS (cmake/RuntimeFiles.cmake)")
  endif()
endforeach()
foreach(_asset IN LISTS FERVANDIX_RUNTIME_ASSETS FERVANDIX_COMPILED_ASSETS)
  if(NOT _asset IN_LIST _fervandix_assets_on_disk)
    message(FATAL_ERROR "assets/${_asset} is listed in cmake/RuntimeFiles.cmake but missing")
  endif()
endforeach()
unset(_fervandix_assets_on_disk)
unset(_asset)
