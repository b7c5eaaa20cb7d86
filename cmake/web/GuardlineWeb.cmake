# The WebAssembly build (emcmake, see scripts/web-build): the libraries come from the prefix that
# scripts/web-deps fills, found through the Find modules of this folder; every target is built
# with exceptions, and executables link with a growable heap.
if(NOT GUARDLINE_WEB_PREFIX)
  message(FATAL_ERROR "GUARDLINE_WEB_PREFIX (the folder scripts/web-deps built the libraries into) is not set")
endif()
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
# The build's content and page scripts (web/*.py) run with Debian's python3, which has the
# packages scripts/web-deps installs (python3-fonttools).
find_program(GUARDLINE_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
list(APPEND CMAKE_FIND_ROOT_PATH ${GUARDLINE_WEB_PREFIX})
link_directories(${GUARDLINE_WEB_PREFIX}/lib)

# Coroutines hand control over by tail calls; exceptions are used by the game and its content
# loader. They are WebAssembly's own exceptions: the toolchain's JavaScript ones wrap every call
# that may throw in a trip through JavaScript, which makes the module larger and those calls slower.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -mtail-call -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

# The libraries whose code runs every frame (the frame loop, physics, animation, drawing, the
# mixer) are built for speed, but for their sources that run once (content loading, type
# registration, the preference file, screenshots). Everything else (the framework's services,
# the game's screens, kit and actors, analytics) is built for size: most of the download is code
# that runs rarely. Measured (wasm over brotli; world frame p50 of the busiest level in headless
# chromium): all for speed 823 KB, 0.30 ms; all for size 720 KB, 0.46 ms; this split 779 KB,
# 0.38 ms.
set(GUARDLINE_WEB_HOT_LIBRARIES engine_math engine_events engine_base engine_physics engine_animation
    engine_render engine_ui engine_audio engine_host)
set(GUARDLINE_WEB_COLD_SOURCES "(^|/)(register_[a-z_]*|content/[a-z_]*|player_prefs|png_writer)\\.cpp$")

# Gives every project library outside GUARDLINE_WEB_HOT_LIBRARIES, and the sources of those that
# match GUARDLINE_WEB_COLD_SOURCES, the size optimisation; called once all of them exist
# (app/web.cmake).
function(guardline_web_optimise_for_size)
  get_property(_libraries GLOBAL PROPERTY GUARDLINE_LIBRARIES)
  foreach(_library ${_libraries})
    get_target_property(_type ${_library} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    if(NOT _library IN_LIST GUARDLINE_WEB_HOT_LIBRARIES)
      target_compile_options(${_library} PRIVATE -Oz)
      continue()
    endif()
    get_target_property(_dir ${_library} SOURCE_DIR)
    get_target_property(_sources ${_library} SOURCES)
    foreach(_source ${_sources})
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_dir} NORMALIZE)
      if(_source MATCHES "${GUARDLINE_WEB_COLD_SOURCES}")
        set_source_files_properties(${_source} TARGET_DIRECTORY ${_library} PROPERTIES COMPILE_OPTIONS -Oz)
      endif()
    endforeach()
  endforeach()
endfunction()
