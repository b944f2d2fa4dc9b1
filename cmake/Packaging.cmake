# The Debian package: `cpack -G DEB` in a build folder (`./dev.sh package` does it all) writes
# fervandix_<version>_amd64.deb. The version is the project's own (project() in the top
# CMakeLists.txt); the dependencies are read by dpkg-shlibdeps from what the binaries link.
if(NOT (UNIX AND NOT APPLE))
  return()
endif()

set(FERVANDIX_PACKAGE_MAINTAINER "Fervandix developers <packages@fervandix.invalid>" CACHE STRING
  "Maintainer named in the Debian package and its change log")

add_subdirectory(packaging)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "fervandix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "ВАЛМО РУС")
set(CPACK_PACKAGE_CONTACT "${FERVANDIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Debian ships stripped binaries; the build folder keeps its debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "calculator for electric trace heating of pipes, roofs and gutters")
# CPack takes the synopsis from the summary; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Fervandix sizes self-regulating heating cables. For pipeline segments it
works out the heat loss, the cable family and power, strands or spiral
laying, heating circuits, starting current, circuit breaker and control
cabinet power; for roofs, gutters and downpipes the cable, its length, the
laying step, the circuits and the breaker. It writes the customer documents
(xlsx workbooks and a docx questionnaire) from the templates it ships with.
The user interface and the documents are in Russian.
.
The package holds the desktop program fervandix, with a menu entry and a
file type for its .fervandix projects, and fervandix-cli, which calculates
JSON projects and writes their documents without a window.")

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The report's fonts are links into this package's files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The application library lives in a folder of its own that only this package's programs use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  "${CMAKE_BINARY_DIR}/src/app")
# Qt's dialogs and buttons in Russian: the program loads this catalogue when it is there and
# keeps Qt's English texts when it is not, so it is recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
