# The folders of src/ are layers, and a layer may include only itself and the
# layers it links. Each layer's headers are reached through an include root of
# its own that holds nothing but a link to its folder, so an include of a
# layer that is not linked (one further up) finds no file and fails to build.
function(marlox_layer target folder)
  set(root "${PROJECT_BINARY_DIR}/layers/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
