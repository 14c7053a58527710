# Compiler flags shared by every target of the project.
add_library(zk_options INTERFACE)
target_compile_options(zk_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# GCC 12 reports false positives inside the standard library's variant and
# string code when it inlines at -O2 and -O3 (maybe-uninitialized, restrict,
# and string copies whose bounds it cannot prove: stringop-overflow,
# stringop-overread, array-bounds); they hide real ones. The sanitized
# builds check bounds for real.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zk_options INTERFACE -Wno-maybe-uninitialized -Wno-restrict)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(zk_options INTERFACE -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
  endif()
endif()
if(ZK_WERROR)
  target_compile_options(zk_options INTERFACE -Werror)
endif()
if(ZK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZK_FUZZ)
  # libFuzzer comes with clang only. Every library is built with coverage
  # instrumentation and the sanitizers, so that the fuzzers see inside the
  # readers they drive; the fuzz programs add -fsanitize=fuzzer themselves.
  # Programs and tests link the sanitizer runtimes that the instrumented
  # libraries need.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZK_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Unity builds: each target compiles its sources in batches, one unit per
# batch, which parses the shared headers once per batch instead of once per
# file (about a quarter of the processor time of the sanitized build). Off by
# default, so that a developer's incremental build recompiles only the file
# that changed; scripts/test.sh turns it on. Names local to a file (anonymous
# namespaces, statics, macros) must be distinct across the files of a target;
# docs/build.md says how to read and fix a clash.
option(ZK_UNITY_BUILD "Compile each target's sources in batches (unity build)" OFF)
set(ZK_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity unit with ZK_UNITY_BUILD")
if(ZK_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZK_UNITY_BATCH_SIZE})
endif()

# zk_add_tests(target lib folder [SOURCES file...]): one test program per
# library, made of the files given (relative to the calling folder) or else of
# every *.cpp in the folder, registered with CTest test by test.
function(zk_add_tests target lib folder)
  cmake_parse_arguments(PARSE_ARGV 3 _arg "" "" "SOURCES")
  if(_arg_SOURCES)
    set(_sources ${_arg_SOURCES})
  else()
    file(GLOB _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  endif()
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE ${lib} GTest::gtest GTest::gtest_main zk_options)
  target_compile_definitions(${target} PRIVATE ZK_TEST_DATA_DIR="${folder}/data"
                             ZK_SHARED_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  zk_register_tests(${target} "TZ=UTC")
endfunction()

# zk_register_tests(target environment): each test of the program as one CTest
# test, or, with ZK_TEST_WHOLE_PROGRAMS, the program split into
# ZK_TEST_SHARDS shards, each one CTest test (a few process starts instead of
# one per test: much faster under the sanitizers).
function(zk_register_tests target environment)
  if(ZK_TEST_WHOLE_PROGRAMS)
    math(EXPR _last "${ZK_TEST_SHARDS} - 1")
    foreach(_shard RANGE ${_last})
      add_test(NAME ${target}.${_shard} COMMAND ${target})
      # The tests' settings and data go to a folder of the build, never to
      # the user's own ~/.config and ~/.local/share.
      set(_home ${CMAKE_BINARY_DIR}/test-home/${target}.${_shard})
      set_tests_properties(${target}.${_shard} PROPERTIES ENVIRONMENT
        "${environment};GTEST_TOTAL_SHARDS=${ZK_TEST_SHARDS};GTEST_SHARD_INDEX=${_shard};XDG_CONFIG_HOME=${_home}/config;XDG_DATA_HOME=${_home}/data")
    endforeach()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# Precompiled headers: the standard library headers that nearly every unit
# pulls in through the foundation's and the model's headers (<filesystem>
# alone brings locales and streams), and GoogleTest for the test programs.
# Only headers that never change, so a precompiled header is rebuilt only
# when the flags change. zk_precompile_all() gives one to every C++ target
# of the tree once all of them are defined.
set(ZK_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
  <unordered_map> <unordered_set> <utility> <variant> <vector>)
option(ZK_PRECOMPILED_HEADERS "Precompile the standard library and GoogleTest headers per target" ON)
function(zk_precompile_all directory)
  get_property(_targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH _sources _count)
    if(_count LESS 2)
      continue()
    endif()
    target_precompile_headers(${_target} PRIVATE ${ZK_PCH_HEADERS})
    get_target_property(_links ${_target} LINK_LIBRARIES)
    if(_links MATCHES "GTest::gtest")
      target_precompile_headers(${_target} PRIVATE <gtest/gtest.h>)
    endif()
  endforeach()
  get_property(_subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(_subdirectory IN LISTS _subdirectories)
    zk_precompile_all(${_subdirectory})
  endforeach()
endfunction()
