# The channel configuration dialog's template: ovrin_chanconf_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_chanconf_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/chanconf.rc)
  target_include_directories(ovrin_chanconf_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
