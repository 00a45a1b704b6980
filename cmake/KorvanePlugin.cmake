# korvane_add_plugin(NAME SOURCES file... LINKS target...)
#
# A plugin of the programs: a module NAME.so that an executable loads on first use from
# KORVANE_PLUGIN_FROM_BIN, the same path relative to its own folder in the build tree and installed.
# Only its entry points (marked visibility("default")) are exported; the code it takes in from static
# layers stays its own, so it neither clashes with the program's copy nor costs relocations at load.
function(korvane_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LINKS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${KORVANE_PLUGIN_BUILD_DIR})
  install(TARGETS ${name} LIBRARY DESTINATION ${KORVANE_PLUGIN_INSTALL_DIR})
endfunction()
