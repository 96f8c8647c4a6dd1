# The full-screen window's template: ovrin_fullscreen_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_fullscreen_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/fullscreen.rc)
  target_include_directories(ovrin_fullscreen_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
