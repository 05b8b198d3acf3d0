# wendalore_module(NAME FOLDER SOURCES ... [USES modules...] [LIBS third-party...])
#
# One static library per folder of src/. A module's headers are reached only through an include
# root of its own in the build tree, which holds links to that folder's headers alone; a module
# sees the headers of the modules it USES (and theirs), so an include against the layers does
# not build.
function(wendalore_module name folder)
  cmake_parse_arguments(M "" "" "SOURCES;USES;LIBS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${M_USES} PRIVATE ${M_LIBS})
endfunction()
