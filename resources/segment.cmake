# The Key Code and Save Segment dialogs' templates: ovrin_segment_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_segment_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/segment.rc)
  target_include_directories(ovrin_segment_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
