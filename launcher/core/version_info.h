// Build-time identity of the launcher. Included by the C++ code and by the resource script,
// so the placeholders {COMPANY}, {PRODUCT}, {VERSION} always match the version record.
#ifndef FERVANDIX_LAUNCHER_VERSION_INFO_H
#define FERVANDIX_LAUNCHER_VERSION_INFO_H

#define FERVANDIX_LAUNCHER_COMPANY "VALMO RUS"
#define FERVANDIX_LAUNCHER_PRODUCT "VALMO Fervandix"
#define FERVANDIX_LAUNCHER_DESCRIPTION "VALMO RUS Calc"
#define FERVANDIX_LAUNCHER_VERSION "1.2.2.2"
#define FERVANDIX_LAUNCHER_VERSION_NUMBERS 1, 2, 2, 2
#define FERVANDIX_LAUNCHER_ORIGINAL_FILENAME "VALMO Fervandix.exe"

#endif
