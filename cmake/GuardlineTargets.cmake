# Shared helpers for the project's targets: warnings, sanitizers, test registration.

set(GUARDLINE_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)

option(GUARDLINE_WERROR "Treat compiler warnings as errors" OFF)
# Fuzzing build (clang): every target gets libFuzzer's coverage hooks and the sanitizers, and
# tests/fuzz builds the fuzzers themselves.
option(GUARDLINE_FUZZ "Build the libFuzzer fuzz targets (clang)" OFF)
if(GUARDLINE_WERROR)
  list(APPEND GUARDLINE_WARNINGS -Werror)
endif()

function(guardline_configure target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE ${GUARDLINE_WARNINGS})
  target_compile_definitions(${target} PRIVATE GUARDLINE_ASSETS_DIR="${GUARDLINE_ASSETS_DIR}")
  if(GUARDLINE_SANITIZE)
    # Every report stops the program, so a test that triggers one fails.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(GUARDLINE_FUZZ)
    # clang 14 cannot emit its function-type check in coroutines ("Cannot represent a difference
    # across sections"); that one check is left out.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# guardline_library(NAME SOURCES ... LIBS ... [PRIVATE_LIBS ...]): a static library whose headers
# are included from the project root ("engine/scene/game_object.h"). LIBS are the libraries its
# headers and sources include from: the layer check (cmake/LayerIncludes.md) holds every
# project include of its folders against them.
function(guardline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "guardline_library(${name}): no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  guardline_configure(${name})
  set_property(GLOBAL APPEND PROPERTY GUARDLINE_LIBRARIES ${name})
endfunction()

# guardline_layer(NAME): a layer folder whose sub-folders each hold one library NAME_<folder>
# (a CMakeLists.txt calling guardline_library); guardline_NAME links them all. A new sub-folder
# with a CMakeLists.txt is picked up at the next configure.
function(guardline_layer name)
  file(GLOB _lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _lists)
  set(_targets "")
  foreach(list_file ${_lists})
    get_filename_component(_part ${list_file} DIRECTORY)
    add_subdirectory(${_part})
    list(APPEND _targets ${name}_${_part})
  endforeach()
  add_library(guardline_${name} INTERFACE)
  target_link_libraries(guardline_${name} INTERFACE ${_targets})
endfunction()

# guardline_add_test(NAME SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...]): one GoogleTest
# executable registered with CTest as a single test with a timeout.
find_package(GTest QUIET)
function(guardline_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  guardline_configure(${name})
  target_compile_definitions(${name} PRIVATE GUARDLINE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                             GUARDLINE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(EMSCRIPTEN)
    # Under node the tests read their fixtures from the real file system.
    target_link_options(${name} PRIVATE -sNODERAWFS=1)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

find_package(Threads REQUIRED)

include(GuardlineLayerCheck)
