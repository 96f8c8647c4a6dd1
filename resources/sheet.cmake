# The configuration sheet's page templates and the program-password dialog: ovrin_sheet_rc, an object library for
# Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_sheet_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/sheet.rc)
  target_include_directories(ovrin_sheet_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
