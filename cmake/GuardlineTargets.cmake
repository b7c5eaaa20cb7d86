# Shared helpers for the project's targets: warnings, sanitizers, test registration.

set(GUARDLINE_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)

option(GUARDLINE_WERROR "Treat compiler warnings as errors" OFF)
# Fuzzing build (clang): every target gets libFuzzer's coverage hooks and the sanitizers, and
# tests/fuzz builds the fuzzers themselves.
option(GUARDLINE_FUZZ "Build the libFuzzer fuzz targets (clang)" OFF)
# ThreadSanitizer build: for the tests labelled "threads" (CI builds only those).
option(GUARDLINE_SANITIZE_THREAD "Build with the thread sanitizer" OFF)
if(GUARDLINE_SANITIZE_THREAD AND (GUARDLINE_SANITIZE OR GUARDLINE_FUZZ))
  message(FATAL_ERROR "GUARDLINE_SANITIZE_THREAD cannot be combined with GUARDLINE_SANITIZE or GUARDLINE_FUZZ")
endif()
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
  if(GUARDLINE_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(GUARDLINE_FUZZ)
    # clang 14 cannot emit its function-type check in coroutines ("Cannot represent a difference
    # across sections"); that one check is left out.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# guardline_library(NAME SOURCES ... [HEADERS ...] LIBS ... [PRIVATE_LIBS ...]): a static library
# whose headers keep their spelling from the project root ("engine/scene/game_object.h"), but
# through an include root of its own: <build>/include/NAME holds links to the library's folders
# only, so a target that links NAME (directly or through LIBS) sees NAME's headers and nothing
# else. LIBS are the libraries its headers and sources include from; PRIVATE_LIBS those only its
# sources include from (their roots are not passed on). The layer check
# (cmake/LayerIncludes.md) also holds every project include of its folders against them.
#
# A library that shares its folder with another one lists its public HEADERS: its root then
# links those files, not the folder. With HEADERS and no SOURCES the library is header-only (an
# interface library).
function(guardline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES AND NOT ARG_HEADERS)
    message(FATAL_ERROR "guardline_library(${name}): no SOURCES")
  endif()
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    set(_scope PUBLIC)
  else()
    if(ARG_PRIVATE_LIBS)
      message(FATAL_ERROR "guardline_library(${name}): a header-only library has no PRIVATE_LIBS")
    endif()
    add_library(${name} INTERFACE)
    set(_scope INTERFACE)
  endif()
  _guardline_include_root(${name} "${ARG_SOURCES}" "${ARG_HEADERS}" _root)
  target_include_directories(${name} ${_scope} ${_root})
  if(ARG_SOURCES)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    guardline_configure(${name})
  else()
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY GUARDLINE_LIBRARIES ${name})
endfunction()

# Records the library's folders and files for its include root and the layer check: the target
# properties GUARDLINE_DIRS (folders of its files, relative to the project) and GUARDLINE_FILES
# (its listed files, when it has HEADERS). The root's links are made once every library is known
# (guardline_make_include_roots, at the end of the configure step).
function(_guardline_include_root name sources headers out)
  set(_dirs "")
  set(_files "")
  foreach(_file ${sources} ${headers})
    if(NOT IS_ABSOLUTE ${_file})
      set(_file ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
    endif()
    cmake_path(NORMAL_PATH _file)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_file})
    if(_rel MATCHES "^\\.\\./")
      message(FATAL_ERROR "guardline_library(${name}): ${_file} lies outside the project")
    endif()
    list(APPEND _files ${_rel})
    get_filename_component(_dir ${_rel} DIRECTORY)
    if(NOT _dir IN_LIST _dirs)
      list(APPEND _dirs ${_dir})
    endif()
  endforeach()
  if(headers)
    set_target_properties(${name} PROPERTIES GUARDLINE_FILES "${_files}")
    set_property(GLOBAL APPEND PROPERTY GUARDLINE_LISTED_FILES ${_files})
  endif()
  set_target_properties(${name} PROPERTIES GUARDLINE_DIRS "${_dirs}")
  set(${out} ${PROJECT_BINARY_DIR}/include/${name} PARENT_SCOPE)
endfunction()

# Links the folder `rel` (relative to the project) into `root`, leaving out the files that
# libraries listing their HEADERS own: a folder holding none of them is one link, any other is
# made in the root and its entries are linked one by one. New files in such a folder make the
# build configure again.
function(_guardline_link_folder root rel listed)
  set(_shared FALSE)
  foreach(_file ${listed})
    string(FIND "${_file}" "${rel}/" _at)
    if(_at EQUAL 0)
      set(_shared TRUE)
      break()
    endif()
  endforeach()
  if(NOT _shared)
    get_filename_component(_parent ${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${_parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${rel} ${root}/${rel} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${root}/${rel})
  file(GLOB _entries RELATIVE ${PROJECT_SOURCE_DIR} LIST_DIRECTORIES true CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${rel}/*)
  foreach(_entry ${_entries})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${_entry})
      _guardline_link_folder(${root} ${_entry} "${listed}")
    elseif(NOT _entry IN_LIST listed)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${_entry} ${root}/${_entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Makes every library's include root afresh (so a folder or header a library dropped is gone):
# links to its listed headers when it has HEADERS, else to its outermost folders (a link to
# engine/physics already shows engine/physics/detail) without the files other libraries list.
function(guardline_make_include_roots)
  get_property(_libs GLOBAL PROPERTY GUARDLINE_LIBRARIES)
  get_property(_listed GLOBAL PROPERTY GUARDLINE_LISTED_FILES)
  foreach(_lib ${_libs})
    set(_root ${PROJECT_BINARY_DIR}/include/${_lib})
    file(REMOVE_RECURSE ${_root})  # removes the links, never what they point at
    file(MAKE_DIRECTORY ${_root})
    get_target_property(_files ${_lib} GUARDLINE_FILES)
    get_target_property(_dirs ${_lib} GUARDLINE_DIRS)
    if(_files)
      foreach(_rel ${_files})
        if(_rel MATCHES "\\.(h|hpp|inl)$")
          get_filename_component(_dir ${_rel} DIRECTORY)
          file(MAKE_DIRECTORY ${_root}/${_dir})
          file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${_rel} ${_root}/${_rel} SYMBOLIC)
        endif()
      endforeach()
      continue()
    endif()
    foreach(_dir ${_dirs})
      set(_inner FALSE)
      foreach(_other ${_dirs})
        string(FIND "${_dir}/" "${_other}/" _at)
        if(NOT _other STREQUAL _dir AND _at EQUAL 0)
          set(_inner TRUE)
        endif()
      endforeach()
      if(NOT _inner)
        _guardline_link_folder(${_root} ${_dir} "${_listed}")
      endif()
    endforeach()
  endforeach()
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

# guardline_add_test(NAME SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...] [EACH_CASE]): one
# GoogleTest executable registered with CTest with a timeout: as one test, or with EACH_CASE as
# one CTest test per GoogleTest case ("NAME.Suite.Case"), so that the cases of a long suite run
# side by side. A test that links the HTTP client, its loopback test peers or the events
# (engine_net, test_common_net, engine_events) is labelled "threads" too: CI runs those under
# the thread sanitizer.
find_package(GTest QUIET)
include(GoogleTest)
function(guardline_add_test name)
  cmake_parse_arguments(ARG "EACH_CASE" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(GUARDLINE_SANITIZE_THREAD)
    # Under the thread sanitizer contended atomics (the event hub's many-thread cases) run many
    # times slower, and more so on a busy machine.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 5")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # The project's headers come through the include roots of LIBS only; tests/ holds the shared
  # fixtures (common/...).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  guardline_configure(${name})
  target_compile_definitions(${name} PRIVATE GUARDLINE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                             GUARDLINE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(EMSCRIPTEN)
    # Under node the tests read their fixtures from the real file system.
    target_link_options(${name} PRIVATE -sNODERAWFS=1)
  endif()
  set(_labels ${ARG_LABELS})
  foreach(_threaded engine_net test_common_net engine_events)
    if(_threaded IN_LIST ARG_LIBS)
      list(APPEND _labels threads)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _labels)
  if(ARG_EACH_CASE AND NOT EMSCRIPTEN)
    # The cases are listed by running the executable when ctest starts (a build does not run
    # it); each case is its own process, so suite-wide set-up runs once per case.
    set(_properties TIMEOUT ${ARG_TIMEOUT})
    if(_labels)
      list(APPEND _properties LABELS "${_labels}")
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." EXTRA_ARGS --gtest_brief=1
                         NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${_properties})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(_labels)
    set_tests_properties(${name} PROPERTIES LABELS "${_labels}")
  endif()
endfunction()

find_package(Threads REQUIRED)

include(GuardlineLayerCheck)
