# engine_net in the browser build: requests through the page's fetch, digests in plain C++.
guardline_library(engine_net
  SOURCES
    http_client_web.cpp
    crypto_portable.cpp
    md5.cpp
    hex.cpp
    base64.cpp
    http_headers.cpp
    loopback_host.cpp
    url.cpp
    http_request_scope.cpp
  LIBS
    engine_log
)
target_link_options(engine_net PUBLIC "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/http_client_web.js")
set_property(TARGET engine_net APPEND PROPERTY INTERFACE_LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/http_client_web.js)
