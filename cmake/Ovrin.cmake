# Build helpers shared by every folder.
#
#   OVRIN_WINDOWS        true in the mingw build (the whole program), false in the native builds (portable code)
#   OVRIN_SANITIZE       native only: build with AddressSanitizer and UndefinedBehaviorSanitizer
#   ovrin_portable_library(NAME SOURCES ... [LIBS ...])   code with no Windows header; built in every preset
#   ovrin_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
#       a GoogleTest executable: run natively in the native presets, under Wine (scripts/wine-test) in windows
#   ovrin_fuzzer(NAME SOURCES ... [LIBS ...] [MAX_LEN bytes])
#       a libFuzzer target, built in native-asan only. ctest runs it (scripts/fuzz-target) for OVRIN_FUZZ_SECONDS
#       of the environment (20 unless set) on inputs of at most MAX_LEN bytes (4096 unless given), from its
#       corpus in the build and the small seeds and fault reproducers that tools/fuzzseeds writes for it

include_guard(GLOBAL)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(OVRIN_WINDOWS TRUE)
else()
  set(OVRIN_WINDOWS FALSE)
endif()
option(OVRIN_SANITIZE "Build with ASan and UBSan (native only)" OFF)

if(DEFINED ENV{OVRIN_STATE})
  set(OVRIN_STATE "$ENV{OVRIN_STATE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(OVRIN_STATE "$ENV{XDG_CACHE_HOME}/ovrin")
else()
  set(OVRIN_STATE "$ENV{HOME}/.cache/ovrin")
endif()

# The build type sets the optimisation level (the presets: native RelWithDebInfo -O2, windows Release -O3).
add_compile_options(-Wall -Wextra)

if(OVRIN_WINDOWS)
  # One self-contained exe per program or test: Wine finds no mingw runtime DLLs otherwise.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN=0 _WIN32_WINNT=0x0601 WINVER=0x0601 _CRT_SECURE_NO_WARNINGS)
elseif(OVRIN_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Coverage for the fuzzers; harmless for the tests built beside them.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ---- GoogleTest -------------------------------------------------------------------------------------------
if(OVRIN_WINDOWS)
  # Debian ships GoogleTest as sources; build them with the cross compiler.
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)
  add_library(ovrin_gtest_main INTERFACE)
  target_link_libraries(ovrin_gtest_main INTERFACE gtest_main gmock)
else()
  find_package(GTest REQUIRED)
  add_library(ovrin_gtest_main INTERFACE)
  target_link_libraries(ovrin_gtest_main INTERFACE GTest::gtest_main GTest::gmock)
endif()

# ---- FFmpeg (libswscale, libpostproc, libavutil) ----------------------------------------------------------
add_library(ovrin_ffmpeg INTERFACE)
if(OVRIN_WINDOWS)
  if(NOT EXISTS "${OVRIN_STATE}/ffmpeg-mingw.current")
    message(FATAL_ERROR "FFmpeg for mingw is not built; run scripts/setup")
  endif()
  file(STRINGS "${OVRIN_STATE}/ffmpeg-mingw.current" OVRIN_FFMPEG_PREFIX LIMIT_COUNT 1)
  target_include_directories(ovrin_ffmpeg SYSTEM INTERFACE "${OVRIN_FFMPEG_PREFIX}/include")
  target_link_libraries(ovrin_ffmpeg INTERFACE
    "${OVRIN_FFMPEG_PREFIX}/lib/libpostproc.a" "${OVRIN_FFMPEG_PREFIX}/lib/libswscale.a"
    "${OVRIN_FFMPEG_PREFIX}/lib/libavutil.a" bcrypt)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OVRIN_FF REQUIRED IMPORTED_TARGET libswscale libpostproc libavutil)
  target_link_libraries(ovrin_ffmpeg INTERFACE PkgConfig::OVRIN_FF)
  # libavcodec is only the reference decoder of native tests and benchmarks.
  pkg_check_modules(OVRIN_AVCODEC IMPORTED_TARGET libavcodec libavutil)
endif()

function(ovrin_portable_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

function(ovrin_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} ovrin_gtest_main)
  if(OVRIN_WINDOWS)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-test $<TARGET_FILE:${name}>)
    set(labels windows ${A_LABELS})
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(labels native ${A_LABELS})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}"
    ENVIRONMENT "OVRIN_SOURCE_DIR=${CMAKE_SOURCE_DIR};OVRIN_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(A_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

function(ovrin_fuzzer name)
  cmake_parse_arguments(A "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(OVRIN_WINDOWS OR NOT OVRIN_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 4096)
  endif()
  add_dependencies(${name} ovrin_fuzz_seeds)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz-target $<TARGET_FILE:${name}> ${A_MAX_LEN}
           ${CMAKE_BINARY_DIR}/fuzz-corpus/${name} ${CMAKE_BINARY_DIR}/fuzz-seeds/${name})
  set_tests_properties(${name} PROPERTIES LABELS "fuzz")
endfunction()

# The fuzzers' seeds and fault reproducers, written by the independent generator into the build.
if(NOT OVRIN_WINDOWS AND OVRIN_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(GLOB_RECURSE _ovrin_seed_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fuzzseeds/*.py
       ${CMAKE_SOURCE_DIR}/tools/dvrsim/dvrsim/*.py ${CMAKE_SOURCE_DIR}/tools/recfixture/*.py
       ${CMAKE_SOURCE_DIR}/tools/cfgfile/*.py ${CMAKE_SOURCE_DIR}/tools/peercrypt/*.py
       ${CMAKE_SOURCE_DIR}/tests/decoder/fixtures/*
       ${CMAKE_SOURCE_DIR}/tests/display/fixtures/*.vops)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fuzz-seeds/.written
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/fuzzseeds/fuzzseeds.py ${CMAKE_BINARY_DIR}/fuzz-seeds
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/fuzz-seeds/.written
    DEPENDS ${_ovrin_seed_inputs} COMMENT "Writing the fuzzers' seeds" VERBATIM)
  add_custom_target(ovrin_fuzz_seeds DEPENDS ${CMAKE_BINARY_DIR}/fuzz-seeds/.written)
endif()

# A test that listens on the recorder ports or the client's local ports. scripts/wine-test gives every test a
# network namespace of its own where the machine allows one; without it such tests must not run side by side.
if(OVRIN_WINDOWS AND NOT DEFINED OVRIN_PRIVATE_NETWORK)
  execute_process(COMMAND unshare -n ip link set lo up RESULT_VARIABLE _ovrin_netns OUTPUT_QUIET ERROR_QUIET)
  if(_ovrin_netns EQUAL 0)
    set(OVRIN_PRIVATE_NETWORK ON CACHE BOOL "Wine tests run in network namespaces of their own")
  else()
    set(OVRIN_PRIVATE_NETWORK OFF CACHE BOOL "Wine tests run in network namespaces of their own")
  endif()
endif()
function(ovrin_network_test name)
  if(NOT OVRIN_PRIVATE_NETWORK)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Runs a long GoogleTest executable as COUNT ctest entries, each with its share of the cases, so they run side
# by side. The first share keeps the test's name; the others are NAME_2 ... NAME_COUNT.
function(ovrin_test_shards name count)
  get_test_property(${name} ENVIRONMENT env)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=0")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 1 ${last})
    math(EXPR n "${i} + 1")
    if(OVRIN_WINDOWS)
      add_test(NAME ${name}_${n} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-test $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${name}_${n} COMMAND ${name})
    endif()
    set_tests_properties(${name}_${n} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${i}")
    ovrin_network_test(${name}_${n})
  endforeach()
endfunction()

# Runs a decoder test once more per lower level of the decoders' kernel table (the plain C kernels and SSE2), as
# NAME_c and NAME_sse2; NAME itself runs the best level the processor has.
function(ovrin_test_kernel_levels name)
  get_test_property(${name} ENVIRONMENT env)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  foreach(level c sse2)
    if(OVRIN_WINDOWS)
      add_test(NAME ${name}_${level} COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-test $<TARGET_FILE:${name}>)
    else()
      add_test(NAME ${name}_${level} COMMAND ${name})
    endif()
    set_tests_properties(${name}_${level} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "${env};OVRIN_DECODER_KERNELS=${level}")
    if(timeout)
      set_tests_properties(${name}_${level} PROPERTIES TIMEOUT ${timeout})
    endif()
  endforeach()
endfunction()
