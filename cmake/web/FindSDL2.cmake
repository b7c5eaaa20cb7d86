# SDL2 built for wasm by scripts/web-deps. `SDL.h` must be SDL2's, not the toolchain's SDL 1 header,
# which sits in a system include folder: the folder goes in with -I (ahead of every system one).
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 STATIC IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES
    IMPORTED_LOCATION ${GUARDLINE_WEB_PREFIX}/lib/libSDL2.a
    INTERFACE_COMPILE_OPTIONS "-I${GUARDLINE_WEB_PREFIX}/include/SDL2;-I${GUARDLINE_WEB_PREFIX}/include")
endif()
set(SDL2_FOUND TRUE)
