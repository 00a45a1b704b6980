# korvane_add_layer(NAME FOLDER folder SOURCES file... [LINKS target...] [QT])
#
# One static library per layer of src/. Its headers (the .h files among SOURCES) are made visible as
# "FOLDER/name.h" through a folder of links in the build tree, and that folder is the library's only
# include path. A layer therefore sees its own headers and those of the layers it LINKS (PUBLIC, so
# the layers above see them too), and an include of a layer above it fails to compile. QT runs moc
# and rcc over the sources (the Qt-free layers need neither).
function(korvane_add_layer name)
  cmake_parse_arguments(L "QT" "FOLDER" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${L_FOLDER})
  foreach(source ${L_SOURCES})
    if(source MATCHES "\\.h$")
      get_filename_component(header ${source} NAME)
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${root}/${L_FOLDER}/${header} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  if(L_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()
