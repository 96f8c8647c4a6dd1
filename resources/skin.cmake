# The skin: tools/skingen draws every bitmap, cursor, the icon and the animation clip into the build directory at
# build time (nothing of it is committed), with a resource script and a manifest of probe colours for the tests.
#
#   ovrin_skin_files      custom target: the generated files
#   ovrin_skin_manifest   interface library: include "SkinManifest.inc" (probe points and sizes)
#   ovrin_skin_rc         object library (Windows): the compiled skin resources for Ovrin.exe and the tests
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(OVRIN_SKIN_DIR ${CMAKE_BINARY_DIR}/skin)
file(GLOB OVRIN_SKINGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/skingen/*.py)
add_custom_command(
  OUTPUT ${OVRIN_SKIN_DIR}/skin.rc ${OVRIN_SKIN_DIR}/SkinManifest.inc ${OVRIN_SKIN_DIR}/skin_manifest.txt
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/skingen/skingen.py ${OVRIN_SKIN_DIR}
  DEPENDS ${OVRIN_SKINGEN_SOURCES}
  COMMENT "Drawing the skin"
  VERBATIM)
add_custom_target(ovrin_skin_files DEPENDS
  ${OVRIN_SKIN_DIR}/skin.rc ${OVRIN_SKIN_DIR}/SkinManifest.inc ${OVRIN_SKIN_DIR}/skin_manifest.txt)

add_library(ovrin_skin_manifest INTERFACE)
target_include_directories(ovrin_skin_manifest INTERFACE ${OVRIN_SKIN_DIR})
add_dependencies(ovrin_skin_manifest ovrin_skin_files)

if(OVRIN_WINDOWS)
  enable_language(RC)
  add_library(ovrin_skin_rc OBJECT ${OVRIN_SKIN_DIR}/skin.rc)
  add_dependencies(ovrin_skin_rc ovrin_skin_files)
endif()
