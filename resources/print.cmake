# The print-contents dialog's template: ovrin_print_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_print_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/print.rc)
  target_include_directories(ovrin_print_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
