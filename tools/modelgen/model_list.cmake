# Reads the one list of models (model_list.h) into MO_MODEL_NAMES and MO_MODEL_STEMS, and
# the list of vertex-array meshes (array_mesh_list.h) into MO_ARRAY_MESH_NAMES and
# MO_ARRAY_MESH_STEMS.
function(mo_read_list file macro names_var stems_var)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${file} lines REGEX "^${macro}\\(")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${file})
  set(names)
  set(stems)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^${macro}\\(([A-Za-z0-9]+), ([a-z0-9_]+)\\)$")
      message(FATAL_ERROR "${file}: cannot read \"${line}\"")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND stems ${CMAKE_MATCH_2})
  endforeach()
  set(${names_var} ${names} PARENT_SCOPE)
  set(${stems_var} ${stems} PARENT_SCOPE)
endfunction()

mo_read_list(model_list.h MO_MODEL MO_MODEL_NAMES MO_MODEL_STEMS)
mo_read_list(array_mesh_list.h MO_ARRAY_MESH MO_ARRAY_MESH_NAMES MO_ARRAY_MESH_STEMS)
