# The information sheet's page templates: ovrin_info_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_info_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/info.rc)
  target_include_directories(ovrin_info_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
