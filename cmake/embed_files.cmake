# embed_files(OUTPUT NAME=FILE...): writes a C++ source defining, for each NAME, a function
# `std::string_view NAME()` that returns the bytes of FILE as they are (CR LF kept).
function(embed_files output)
  set(body "// Generated from the files named below; edit those instead.\n")
  string(APPEND body "#include <string_view>\n\nnamespace wendalore {\n")
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND body "\n// ${file}\nstd::string_view ${name}() {\n"
           "  static constexpr char kBytes[] = {${bytes} '\\0'};\n"
           "  return std::string_view(kBytes, sizeof kBytes - 1);\n}\n")
  endforeach()
  string(APPEND body "\n}  // namespace wendalore\n")
  file(CONFIGURE OUTPUT ${output} CONTENT "${body}" @ONLY)
endfunction()
