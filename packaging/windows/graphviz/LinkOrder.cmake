# Read by Graphviz's own CMake build through CMAKE_PROJECT_INCLUDE when it is built for Windows.
# Graphviz's static parts (common, label, pack, ...) call into cgraph, cdt, pathplan and xdot without
# saying so; MSVC's linker does not mind, but MinGW's reads its libraries once, in order, and so
# misses those calls. Once every target exists, each static part names what it uses.
cmake_policy(SET CMP0079 NEW)
function(lumivar_graphviz_link_order)
  foreach(part common label pack ortho dotgen circogen fdpgen neatogen osage patchwork twopigen
               sparse sfdpgen spine topfish ingraphs rbtree vpsc libmingle)
    if(TARGET ${part})
      target_link_libraries(${part} cgraph cdt pathplan xdot)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumivar_graphviz_link_order)
