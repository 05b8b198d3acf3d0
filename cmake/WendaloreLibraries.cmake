# How the third-party libraries are linked.
#
# By default every library is linked shared, as pkg-config describes it: the program reads other
# people's invitations through libical, libxml2 and ICU, and linked to Debian's shared libraries
# it gets their security updates as soon as they are installed.
#
# WENDALORE_LINK_ARCHIVES=ON is for appliances that are rebuilt whenever they are updated: every
# library Debian also ships as an archive is linked into the program (libxml2 and liblzma,
# libical, ICU's code, fontconfig and expat, libjpeg, giflib, and for the program itself
# libstdc++ and libgcc), which spares each run the mappings, page faults and relocations of
# those shared objects, but keeps each library's flaws until the program is rebuilt. HarfBuzz is
# shipped only as a shared object; it brings FreeType, libpng and zlib along, so those stay
# shared as well. ICU's data (31 MB) is not linked: the system's ICU data library is mapped
# the first time a run asks ICU for something (src/platform/icu_data_lazy.cc).

option(WENDALORE_LINK_ARCHIVES
       "Link the libraries Debian ships as archives into the program (no security updates until rebuilt)"
       OFF)

if(WENDALORE_LINK_ARCHIVES)
  pkg_check_modules(ICU REQUIRED icu-uc)
  string(REGEX MATCH "^[0-9]+" WENDALORE_ICU_MAJOR "${ICU_VERSION}")

  # wendalore_archive(NAME [uses...]): Wendalore::NAME, the archive libNAME.a with the libraries
  # its members call, so that the link line names those after it.
  function(wendalore_archive name)
    find_library(WENDALORE_ARCHIVE_${name} NAMES lib${name}.a)
    if(NOT WENDALORE_ARCHIVE_${name})
      message(FATAL_ERROR "lib${name}.a is missing (scripts/setup.sh installs it)")
    endif()
    add_library(Wendalore::${name} STATIC IMPORTED)
    set_target_properties(Wendalore::${name} PROPERTIES
      IMPORTED_LOCATION ${WENDALORE_ARCHIVE_${name}} INTERFACE_LINK_LIBRARIES "${ARGN}")
  endfunction()

  # FreeType and HarfBuzz stay as pkg-config finds them.
  set(shared_font_libraries ${FONTS_LINK_LIBRARIES})
  list(FILTER shared_font_libraries EXCLUDE REGEX "fontconfig")

  wendalore_archive(icuuc ${CMAKE_DL_LIBS} Threads::Threads m)
  wendalore_archive(icui18n Wendalore::icuuc)
  wendalore_archive(lzma Threads::Threads)
  wendalore_archive(xml2 Wendalore::lzma Wendalore::icuuc z m)
  wendalore_archive(ical Wendalore::icui18n Wendalore::icuuc Threads::Threads m)
  wendalore_archive(expat)
  wendalore_archive(fontconfig Wendalore::expat ${shared_font_libraries})
  wendalore_archive(jpeg)
  wendalore_archive(gif)

  # ICU's code without its data. The platform library defines the data symbol ICU's code looks
  # for (an empty table, which makes ICU use the data handed to it) and hooks the ICU calls of
  # libxml2 and libical that read data, so that the data is mapped before them; -u pulls that
  # part of the platform library in before the ICU archives ask for it.
  set(icu_options "LINKER:-u,icudt${WENDALORE_ICU_MAJOR}_dat")
  foreach(call ucnv_open ucal_open ucal_getKeywordValuesForLocale)
    list(APPEND icu_options "LINKER:--wrap=${call}_${WENDALORE_ICU_MAJOR}")
  endforeach()
  set_property(TARGET Wendalore::icuuc PROPERTY INTERFACE_LINK_OPTIONS ${icu_options})

  set_property(TARGET PkgConfig::LIBXML PROPERTY INTERFACE_LINK_LIBRARIES Wendalore::xml2)
  set_property(TARGET PkgConfig::ICAL PROPERTY INTERFACE_LINK_LIBRARIES Wendalore::ical)
  set_property(TARGET PkgConfig::FONTS PROPERTY INTERFACE_LINK_LIBRARIES
               Wendalore::fontconfig ${shared_font_libraries})
  foreach(name JPEG GIF)
    string(TOLOWER ${name} archive)
    set_property(TARGET ${name}::${name} PROPERTY IMPORTED_LOCATION ${WENDALORE_ARCHIVE_${archive}})
    get_property(configurations TARGET ${name}::${name} PROPERTY IMPORTED_CONFIGURATIONS)
    foreach(configuration ${configurations})
      set_property(TARGET ${name}::${name}
                   PROPERTY IMPORTED_LOCATION_${configuration} ${WENDALORE_ARCHIVE_${archive}})
    endforeach()
  endforeach()
endif()

# On the default build libical (with ICU's calendar library behind it), libjpeg and giflib are
# not linked: a run loads each when it first reads a calendar file or decodes such a picture
# (src/platform/shared_library.h), so that a run without them spares their mappings and
# relocations. The code sees their headers only, and is given each library's soname.
if(NOT WENDALORE_LINK_ARCHIVES)
  # wendalore_lazy_library(TARGET NAME LIBRARY INCLUDES...): Wendalore::TARGET, the headers of
  # LIBRARY (a file path) and its soname as the definition NAME.
  function(wendalore_lazy_library target definition library)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic
                    RESULT_VARIABLE failed)
    string(REGEX MATCH "SONAME +([^ \n]+)" found "${dynamic}")
    if(failed OR NOT found)
      message(FATAL_ERROR "The soname of ${library} could not be read")
    endif()
    set(soname ${CMAKE_MATCH_1})
    set_property(GLOBAL APPEND PROPERTY WENDALORE_LOADED_LIBRARIES ${library}:${soname})
    add_library(Wendalore::${target} INTERFACE IMPORTED)
    set_target_properties(Wendalore::${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${ARGN}"
      INTERFACE_COMPILE_DEFINITIONS "${definition}=\"${soname}\""
      INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")
    set(WENDALORE_SONAME_${target} ${soname} PARENT_SCOPE)
  endfunction()
  find_library(WENDALORE_LIBICAL_FILE NAMES ical HINTS ${ICAL_LIBRARY_DIRS})
  wendalore_lazy_library(lazy_ical WENDALORE_LIBICAL_SONAME ${WENDALORE_LIBICAL_FILE}
                         ${ICAL_INCLUDE_DIRS})
  get_target_property(jpeg_includes JPEG::JPEG INTERFACE_INCLUDE_DIRECTORIES)
  wendalore_lazy_library(lazy_jpeg WENDALORE_LIBJPEG_SONAME ${JPEG_LIBRARY} ${jpeg_includes})
  wendalore_lazy_library(lazy_gif WENDALORE_GIFLIB_SONAME ${GIF_LIBRARY} ${GIF_INCLUDE_DIRS})
  # The zone calls beside libical come from ICU's calendar library (its soname is in ICU's
  # headers); the package depends on it by name.
  find_library(WENDALORE_ICUI18N_FILE NAMES icui18n HINTS ${ICAL_LIBRARY_DIRS})
  wendalore_lazy_library(lazy_icui18n WENDALORE_ICUI18N_SONAME ${WENDALORE_ICUI18N_FILE})
endif()

# The program's own link: the C++ runtime inside it and every symbol bound at start (so no lazy
# binding stubs are entered later). The program stays position-independent: a fixed load
# address would save the relocation of the linked libraries' pointer tables (about 0.3 ms) but
# give up address randomisation for a program that reads other people's invitations.
function(wendalore_program_link target)
  target_link_options(${target} PRIVATE "LINKER:-z,now" "LINKER:--as-needed")
  if(WENDALORE_LINK_ARCHIVES AND NOT WENDALORE_SANITIZE AND NOT WENDALORE_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
