# Sources of the content system (scenes, templates, type registry, assets, bindings), compiled
# into engine_base by engine/CMakeLists.txt.
set(ENGINE_CONTENT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/asset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/asset_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bound_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_registry.cpp
)
