# The Debian package, `make package`: the program in /usr/bin, linked to Debian's shared
# libraries (their dependencies found by dpkg-shlibdeps); the default settings and the examples
# in /usr/share/wendalore; the manual; the systemd user units. A packaged program has no settings
# beside itself: each user's own folder, made by `wendalore --init`, holds them.
#
# Everything here belongs to the component "deb", which neither `make install` nor a plain
# `cmake --install` puts in place.
set(WENDALORE_MAINTAINER "Wendalore developers <wendalore@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(WENDALORE_DEB_RELEASE 1)
set(WENDALORE_DEB_VERSION ${PROJECT_VERSION}-${WENDALORE_DEB_RELEASE})

set(deb COMPONENT deb EXCLUDE_FROM_ALL)
install(TARGETS wendalore DESTINATION bin ${deb})
install(FILES src/resources/Wendalore.ini DESTINATION share/wendalore ${deb})
install(DIRECTORY examples/Calendar DESTINATION share/wendalore/examples ${deb})
foreach(layout ${WENDALORE_EXAMPLES})
  get_filename_component(example ${layout} DIRECTORY)
  get_filename_component(name ${example} NAME)
  install(DIRECTORY ${example}/ DESTINATION share/wendalore/examples/${name} ${deb})
  install(DIRECTORY examples/images DESTINATION share/wendalore/examples/${name} ${deb})
endforeach()
install(FILES cmake/package/wendalore.service cmake/package/wendalore.timer
        DESTINATION lib/systemd/user ${deb})
install(FILES cmake/package/copyright DESTINATION share/doc/wendalore ${deb})

# Debian keeps manuals and changelogs compressed, without a time stamp inside.
configure_file(cmake/package/changelog.in changelog.Debian @ONLY)
set(compressed ${CMAKE_BINARY_DIR}/package-files)
add_custom_command(OUTPUT ${compressed}/wendalore.1.gz ${compressed}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/wendalore.1 > ${compressed}/wendalore.1.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/changelog.Debian > ${compressed}/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/wendalore.1 ${CMAKE_BINARY_DIR}/changelog.Debian VERBATIM)
add_custom_target(wendalore_package_files DEPENDS ${compressed}/wendalore.1.gz
                  ${compressed}/changelog.Debian.gz)
add_dependencies(wendalore wendalore_package_files)
install(FILES ${compressed}/wendalore.1.gz DESTINATION share/man/man1 ${deb})
install(FILES ${compressed}/changelog.Debian.gz DESTINATION share/doc/wendalore ${deb})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wendalore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${WENDALORE_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};wendalore;deb;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WENDALORE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default face (IPAGothic) is what every text falls back to; the examples ask for DejaVu.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# The libraries a run loads when it needs them are not in the program's own list, so dpkg-shlibdeps
# cannot see them: each is named as its package's shlibs file names it.
get_property(loaded_libraries GLOBAL PROPERTY WENDALORE_LOADED_LIBRARIES)
foreach(entry ${loaded_libraries})
  string(REGEX MATCH "^(.*):(lib.*)\\.so\\.(.*)$" parsed "${entry}")
  set(library ${CMAKE_MATCH_1})
  set(stem ${CMAKE_MATCH_2})
  set(major ${CMAKE_MATCH_3})
  get_filename_component(folder ${library} DIRECTORY)
  execute_process(COMMAND dpkg-query -S ${folder}/${stem}.so.${major}
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  set(dependency)
  if(owner)
    execute_process(COMMAND dpkg-query --control-show ${owner} shlibs
                    OUTPUT_VARIABLE shlibs ERROR_QUIET)
    string(REGEX MATCH "(^|\n)${stem} ${major} ([^\n]+)" found "${shlibs}")
    set(dependency ${CMAKE_MATCH_2})
    if(NOT dependency)
      set(dependency ${owner})
    endif()
  endif()
  if(NOT dependency)
    message(FATAL_ERROR "No Debian package is known to hold ${folder}/${stem}.so.${major}")
  endif()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${dependency}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calendar pictures for wallpapers, overlays and status bars")
set(CPACK_PACKAGE_DESCRIPTION
    "Wendalore renders the pictures an XML layout lists - the month's name, a\n\
month grid with coloured weekdays, holidays, today's mark and icons for the\n\
appointments of iCalendar files, today's date - and writes each as a PNG\n\
with a transparent background. Started from cron or the systemd user timer\n\
it ships, it feeds wallpapers, desktop overlays, status bars and e-paper\n\
dashboards. Each user's settings live in ~/.config/wendalore/, made by\n\
wendalore --init.")
include(CPack)
