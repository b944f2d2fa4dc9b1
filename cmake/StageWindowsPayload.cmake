# cmake -DMANIFEST=<list> -DSTAGE=<folder> -DSTRIP=<strip> -P StageWindowsPayload.cmake
#
# Fills STAGE afresh from MANIFEST ("place<TAB>source" lines, see WindowsPayload.cmake): each
# file is copied to its place and every DLL or executable is stripped of its symbols and debug
# information, which are most of an unstripped library's size and nothing the program reads.
foreach(required MANIFEST STAGE STRIP)
  if(NOT ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(STRINGS ${MANIFEST} lines ENCODING UTF-8)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^\t]+)\t(.+)$")
    message(FATAL_ERROR "bad payload line: ${line}")
  endif()
  set(place ${CMAKE_MATCH_1})
  set(source ${CMAKE_MATCH_2})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "payload file ${place}: ${source} does not exist")
  endif()
  get_filename_component(folder ${STAGE}/${place} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  if(place MATCHES "\\.(dll|exe)$")
    execute_process(COMMAND ${STRIP} --strip-unneeded -o ${STAGE}/${place} ${source}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${STRIP} failed on ${source}")
    endif()
  else()
    file(COPY_FILE ${source} ${STAGE}/${place})
  endif()
endforeach()
