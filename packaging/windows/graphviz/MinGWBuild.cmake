# Read by Graphviz's own CMake build through CMAKE_PROJECT_INCLUDE when it is built with MinGW.
# That build was written for MSVC, and two of its habits do not carry over:
# - The static parts that go into gvc.dll (common, label, pack) must see their own functions and
#   globals as exported, not imported; MSVC's build gets that from GVDLL in its project files.
#   The dot layout plugin and its static part (dotgen) keep seeing them as imported from gvc.dll,
#   so that the plugin uses gvc.dll's globals instead of copies of its own.
# - The static parts call into cgraph, cdt, pathplan and xdot without saying so; MSVC's linker
#   does not mind, but MinGW's reads its libraries once, in order, and misses those calls.
cmake_policy(SET CMP0079 NEW)
function(lumivar_graphviz_for_mingw)
  foreach(part common label pack gvc)
    target_compile_definitions(${part} PRIVATE GVDLL GVC_EXPORTS _BLD_gvc)
  endforeach()
  foreach(part common label pack ortho dotgen circogen fdpgen neatogen osage patchwork twopigen
               sparse sfdpgen spine topfish ingraphs rbtree vpsc libmingle)
    if(TARGET ${part})
      target_link_libraries(${part} cgraph cdt pathplan xdot)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumivar_graphviz_for_mingw)
