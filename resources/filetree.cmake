# The File Information dialog's template: ovrin_filetree_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_filetree_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/filetree.rc)
  target_include_directories(ovrin_filetree_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
