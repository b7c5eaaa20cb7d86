# zlib built for wasm by scripts/web-deps.
if(NOT TARGET ZLIB::ZLIB)
  add_library(ZLIB::ZLIB STATIC IMPORTED)
  set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${GUARDLINE_WEB_PREFIX}/lib/libz.a
                        INTERFACE_INCLUDE_DIRECTORIES ${GUARDLINE_WEB_PREFIX}/include)
endif()
set(ZLIB_FOUND TRUE)
set(ZLIB_INCLUDE_DIRS ${GUARDLINE_WEB_PREFIX}/include)
set(ZLIB_LIBRARIES ZLIB::ZLIB)
