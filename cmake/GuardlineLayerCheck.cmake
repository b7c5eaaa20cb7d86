# The layer check: every project header or source file may include project headers only from its
# own library and the libraries it links (directly or through them). See cmake/LayerIncludes.md.
#
# At the end of the configure step the library map is written to
# <build>/guardline_layers.cmake (each library's folders and the libraries it can see), and the
# test `layer_includes` runs cmake/check_layer_includes.cmake over it.

# The libraries `target` links, directly or through other targets (interface libraries count).
function(_guardline_link_closure target out)
  set(_seen "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_libs ${_t} ${_prop})
      if(NOT _libs)
        continue()
      endif()
      foreach(_lib ${_libs})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
        if(TARGET ${_lib} AND NOT _lib IN_LIST _seen)
          get_target_property(_imported ${_lib} IMPORTED)
          if(NOT _imported)
            list(APPEND _seen ${_lib})
            list(APPEND _todo ${_lib})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(guardline_write_layer_map)
  get_property(_libs GLOBAL PROPERTY GUARDLINE_LIBRARIES)
  set(_text "# Written by cmake/GuardlineLayerCheck.cmake at configure time.\n")
  string(APPEND _text "set(GUARDLINE_LAYER_LIBRARIES \"${_libs}\")\n")
  foreach(_lib ${_libs})
    get_target_property(_sources ${_lib} SOURCES)
    get_target_property(_source_dir ${_lib} SOURCE_DIR)
    set(_dirs "")
    foreach(_src ${_sources})
      if(NOT IS_ABSOLUTE ${_src})
        set(_src ${_source_dir}/${_src})
      endif()
      get_filename_component(_dir ${_src} DIRECTORY)
      file(RELATIVE_PATH _dir ${PROJECT_SOURCE_DIR} ${_dir})
      if(NOT _dir IN_LIST _dirs)
        list(APPEND _dirs ${_dir})
      endif()
    endforeach()
    _guardline_link_closure(${_lib} _closure)
    string(APPEND _text "set(GUARDLINE_DIRS_${_lib} \"${_dirs}\")\n")
    string(APPEND _text "set(GUARDLINE_SEES_${_lib} \"${_closure}\")\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/guardline_layers.cmake "${_text}")
  if(GUARDLINE_BUILD_TESTS)
    add_test(NAME layer_includes
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DLAYER_MAP=${PROJECT_BINARY_DIR}/guardline_layers.cmake
                     -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_includes.cmake)
    set_tests_properties(layer_includes PROPERTIES TIMEOUT 120)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL guardline_write_layer_map)
