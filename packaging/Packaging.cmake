# What a Linux player installs: the executable and its content (app/CMakeLists.txt's install
# rules), a menu entry and its icon, packed by CPack into a Debian package. `make dist` writes it
# (scripts/dist); tests/integration/package_test.cpp unpacks it and plays a level with it.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guardline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/web/icons/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME guardline.svg)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME guardline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Guardline")
set(CPACK_PACKAGE_CONTACT "Guardline developers <guardline@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-drawing action-puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Draw a route for each bodyguard, then watch them run it while the \
President walks to his car and gunmen, thugs and snipers attack. Levels are won when the \
President is safely in the car.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the executable links (SDL2, Bullet ...), found by dpkg-shlibdeps; the
# ones it opens at first use instead (libcurl, libcrypto: engine/net), which dpkg-shlibdeps cannot
# see, by the Debian package that holds the library found here; and the UI font, which it reads
# from its Debian path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(_guardline_depends "fonts-dejavu-core")
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
foreach(_opened CURL::libcurl OpenSSL::Crypto)
  get_target_property(_file ${_opened} LOCATION)
  file(REAL_PATH "${_file}" _file)
  execute_process(COMMAND dpkg-query --search "${_file}" OUTPUT_VARIABLE _owner ERROR_QUIET
                  RESULT_VARIABLE _status)
  string(REGEX MATCH "^[^:,]+" _package "${_owner}")
  if(NOT _status EQUAL 0 OR NOT _package)
    message(FATAL_ERROR "no Debian package holds ${_file} (${_opened}), which the game opens at run time")
  endif()
  string(APPEND _guardline_depends ", ${_package}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_guardline_depends}")
include(CPack)
