# Writes a manual page from its template: @VERSION@ and @DATE@ filled in, and, when CLI is
# given, @HELP@ replaced by that program's --help text set as literal roff lines.
#   cmake -DTEMPLATE=... -DOUT=... -DVERSION=... -DDATE=... [-DCLI=...] -P make_manpage.cmake
foreach(var TEMPLATE OUT VERSION DATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_manpage.cmake: ${var} is not set")
  endif()
endforeach()

set(HELP "")
if(DEFINED CLI)
  execute_process(COMMAND ${CLI} --help
    OUTPUT_VARIABLE help
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${CLI} --help failed (${status}): ${errors}")
  endif()
  # roff reads a backslash as an escape, a leading dot or quote as a request, and "-" as a
  # hyphen that may print as a dash; the help text means each of them literally.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(REGEX REPLACE "\n$" "" help "${help}")
  set(HELP "${help}")
endif()

configure_file(${TEMPLATE} ${OUT} @ONLY)
