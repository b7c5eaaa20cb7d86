# The browser build of the game: build-web/guardline.html with its .js, .wasm and .data (the
# shipped content and the UI font, preloaded into the page's file system).
add_executable(guardline web_main.cpp)
target_link_libraries(guardline PRIVATE app_host)
guardline_configure(guardline)
set_target_properties(guardline PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
target_link_options(guardline PRIVATE
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  # The toolchain's HTML minifier fails on optimised builds.
  -sMINIFY_HTML=0
  "SHELL:--preload-file ${GUARDLINE_ASSETS_DIR}/scenes@/assets/scenes"
  "SHELL:--preload-file ${GUARDLINE_ASSETS_DIR}/resources@/assets/resources"
  "SHELL:--preload-file ${GUARDLINE_ASSETS_DIR}/solutions@/assets/solutions"
  "SHELL:--preload-file ${_font}@${_font}"
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  -sINITIAL_MEMORY=67108864
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','UTF8ToString','addRunDependency','removeRunDependency']")
set_property(TARGET guardline APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/shell.html)
