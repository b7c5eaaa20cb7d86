# GoogleTest built for wasm (without threads) by scripts/web-deps from Debian's sources.
foreach(_lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${_lib})
    add_library(GTest::${_lib} STATIC IMPORTED)
    set_target_properties(GTest::${_lib} PROPERTIES IMPORTED_LOCATION ${GUARDLINE_WEB_PREFIX}/lib/lib${_lib}.a
                          INTERFACE_INCLUDE_DIRECTORIES ${GUARDLINE_WEB_PREFIX}/include)
  endif()
endforeach()
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
