# The shell's menu, accelerators, About box and version information, for Ovrin.exe and the tests that start it.
if(OVRIN_WINDOWS)
  enable_language(RC)
  if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "the project version must be MAJOR.MINOR.PATCH, not ${PROJECT_VERSION}")
  endif()
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/version.h.in ${CMAKE_CURRENT_BINARY_DIR}/version.h @ONLY)
  add_library(ovrin_app_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/app.rc)
  target_include_directories(ovrin_app_rc PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  # The resource compiler reports no header dependencies: a new version must still rebuild the resource.
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/app.rc PROPERTIES
    OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/version.h)
endif()
