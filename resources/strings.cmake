# The language strings: resources/strings.tsv (one row per id, one column per language) is checked by
# strings_gen.py in every build; the Windows build turns it into strings.rc with one STRINGTABLE per language,
# compiles that into the object library ovrin_strings_rc and checks that the compiled tables hold exactly the
# table's texts. Executables that show texts link ovrin_strings_rc directly (an object library's objects reach
# only the targets that name it).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(OVRIN_STRINGS_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/strings.tsv)
set(OVRIN_STRINGS_GEN ${CMAKE_CURRENT_SOURCE_DIR}/strings_gen.py)

if(OVRIN_WINDOWS)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/strings.rc)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/strings-verify.res)
  add_custom_command(OUTPUT ${rc}
    COMMAND Python3::Interpreter ${OVRIN_STRINGS_GEN} ${OVRIN_STRINGS_TABLE} -o ${rc}
    DEPENDS ${OVRIN_STRINGS_TABLE} ${OVRIN_STRINGS_GEN}
    COMMENT "Checking the string table and writing strings.rc" VERBATIM)
  add_custom_command(OUTPUT ${res}
    COMMAND ${CMAKE_RC_COMPILER} -O res ${rc} ${res}
    COMMAND Python3::Interpreter ${OVRIN_STRINGS_GEN} ${OVRIN_STRINGS_TABLE} --verify-res ${res}
    DEPENDS ${rc} ${OVRIN_STRINGS_GEN}
    COMMENT "Checking the compiled string tables" VERBATIM)
  add_custom_target(ovrin_strings_verify ALL DEPENDS ${res})
  add_library(ovrin_strings_rc OBJECT ${rc})
  add_dependencies(ovrin_strings_rc ovrin_strings_verify)
else()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/strings.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${OVRIN_STRINGS_GEN} ${OVRIN_STRINGS_TABLE}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${OVRIN_STRINGS_TABLE} ${OVRIN_STRINGS_GEN}
    COMMENT "Checking the string table" VERBATIM)
  add_custom_target(ovrin_strings_check ALL DEPENDS ${stamp})
endif()
