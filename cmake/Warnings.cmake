# Project-wide compiler flags: warnings for everything we compile, sanitizers on request.
add_compile_options(-Wall -Wextra -Wpedantic)
if(FERVANDIX_WERROR)
  add_compile_options(-Werror)
endif()
if(FERVANDIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a QtTest executable and registers it with CTest.
function(fervandix_add_qtest name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
