# wendalore_module(NAME FOLDER SOURCES ... [HEADERS public...] [USES modules...]
#                  [USES_PRIVATE modules...] [LIBS third-party...])
#
# One static library per folder of src/. A module's headers are reached only through an include
# root of its own in the build tree, which holds links to that folder's headers alone; a module
# sees the headers of the modules it uses, so an include against the layers does not build.
#
# USES: the modules whose headers this module's own headers include; whoever uses this module
# sees them too. USES_PRIVATE: the modules only its sources use, hidden from its users.
# HEADERS: the module's public face, when it is smaller than the folder; its own sources, and the
# tests through NAME_internal, still see every header of the folder.
function(wendalore_module_root root folder)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${ARGN})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
  endforeach()
endfunction()

function(wendalore_module name folder)
  cmake_parse_arguments(M "" "" "SOURCES;HEADERS;USES;USES_PRIVATE;LIBS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  if(M_HEADERS)
    set(public)
    foreach(header ${M_HEADERS})
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${folder}/${header})
        message(FATAL_ERROR "${name}: no header ${header} in src/${folder}")
      endif()
      list(APPEND public ${CMAKE_SOURCE_DIR}/src/${folder}/${header})
    endforeach()
    wendalore_module_root(${root} ${folder} ${public})
    set(internal ${CMAKE_BINARY_DIR}/include-internal/${name})
    wendalore_module_root(${internal} ${folder} ${headers})
    target_include_directories(${name} PRIVATE ${internal})
    add_library(${name}_internal INTERFACE)
    target_include_directories(${name}_internal INTERFACE ${internal})
    target_link_libraries(${name}_internal INTERFACE ${name})
  else()
    wendalore_module_root(${root} ${folder} ${headers})
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${M_USES} PRIVATE ${M_USES_PRIVATE} ${M_LIBS})
endfunction()
