# The sensor information dialog's template: ovrin_sensor_rc, an object library for Ovrin.exe and the tests.
if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_sensor_rc OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/sensor.rc)
  target_include_directories(ovrin_sensor_rc PRIVATE ${CMAKE_SOURCE_DIR})
endif()
