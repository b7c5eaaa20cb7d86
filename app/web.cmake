# The browser build of the game: build-web/guardline.html with its .js, .wasm and .data (the
# shipped content and the UI font, preloaded into the page's file system), and beside them what
# makes it an installable, offline page (web/finish_build.py): the manifest, the icons, the
# service worker, the default analytics settings, and .br and .gz copies of every file for
# servers that send pre-compressed files.
add_executable(guardline web_main.cpp)
target_link_libraries(guardline PRIVATE app_host)
guardline_configure(guardline)
set_target_properties(guardline PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The content as the page gets it (web/pack_content.py): sounds packed for compression, the font
# cut down to the characters the game draws.
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(_content ${PROJECT_BINARY_DIR}/web-content)
set(_content_folders scenes resources solutions)
set(_content_sources "")
foreach(_folder ${_content_folders})
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${GUARDLINE_ASSETS_DIR}/${_folder}/*)
  list(APPEND _content_sources ${_files})
endforeach()
list(TRANSFORM _content_folders PREPEND "--folder;" OUTPUT_VARIABLE _folder_args)
add_custom_command(
  OUTPUT ${_content}.stamp
  COMMAND ${GUARDLINE_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/web/pack_content.py --assets ${GUARDLINE_ASSETS_DIR}
          ${_folder_args} --font ${_font} --out ${_content} --stamp ${_content}.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/web/pack_content.py ${_content_sources} ${_font}
  COMMENT "Staging the web build's content"
  VERBATIM)
add_custom_target(guardline_web_content DEPENDS ${_content}.stamp)
add_dependencies(guardline guardline_web_content)

target_link_options(guardline PRIVATE
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/sound_unpack.js"
  # The toolchain's HTML minifier fails on optimised builds.
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  "SHELL:--preload-file ${_content}/assets@/assets"
  "SHELL:--preload-file ${_content}/font/DejaVuSans.ttf@${_font}"
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  -sINITIAL_MEMORY=67108864
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','UTF8ToString','addRunDependency','removeRunDependency']")
set_property(TARGET guardline APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/shell.html
             ${PROJECT_SOURCE_DIR}/web/sound_unpack.js ${_content}.stamp)

# The page's companions, written after every link (the version of the service worker's cache is
# a digest of everything it keeps).
add_custom_command(TARGET guardline POST_BUILD
  COMMAND ${GUARDLINE_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/web/finish_build.py --web ${PROJECT_SOURCE_DIR}/web
          --out ${PROJECT_BINARY_DIR}
  VERBATIM)

guardline_web_optimise_for_size()
