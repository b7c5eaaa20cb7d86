# engine_host in the browser build: the page's canvas as the window (SDL2 over WebGL 2) and the
# browser-driven frame loop (web_host.cpp in place of window_host.cpp).
find_package(SDL2 REQUIRED)
guardline_library(engine_host
  SOURCES
    web_host.cpp
    gl_renderer.cpp
    ui_drawing.cpp
    png_writer.cpp
  LIBS engine_render engine_base engine_ui engine_audio engine_net
  PRIVATE_LIBS SDL2::SDL2)
target_link_options(engine_host PUBLIC -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web_library.js")
set_property(TARGET engine_host APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web_library.js)
