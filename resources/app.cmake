# The shell's menu, accelerators, About box and version information, for Ovrin.exe and the tests that start it.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_app_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/app.rc)
  target_include_directories(ovrin_app_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
