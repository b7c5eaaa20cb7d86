# The WebAssembly build (emcmake, see scripts/web-build): the libraries come from the prefix that
# scripts/web-deps fills, found through the Find modules of this folder; every target is built
# with exceptions, and executables link with a growable heap.
if(NOT GUARDLINE_WEB_PREFIX)
  message(FATAL_ERROR "GUARDLINE_WEB_PREFIX (the folder scripts/web-deps built the libraries into) is not set")
endif()
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
list(APPEND CMAKE_FIND_ROOT_PATH ${GUARDLINE_WEB_PREFIX})
link_directories(${GUARDLINE_WEB_PREFIX}/lib)

# Coroutines hand control over by tail calls; exceptions are used by the game and its content loader.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)
