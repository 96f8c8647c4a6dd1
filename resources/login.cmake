# The login dialog's template: ovrin_login_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_login_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/login.rc)
  target_include_directories(ovrin_login_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
