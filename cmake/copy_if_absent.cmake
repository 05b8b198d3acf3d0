# cmake -DFROM=source -DTO=target -P copy_if_absent.cmake
#
# Copies a file or a folder to TO only when nothing is there yet: what the user changed in the
# build tree (settings, calendar) is never replaced by a build.
if(NOT EXISTS "${TO}" AND NOT IS_SYMLINK "${TO}")
  if(IS_DIRECTORY "${FROM}")
    file(COPY "${FROM}/" DESTINATION "${TO}")
  else()
    file(COPY_FILE "${FROM}" "${TO}")
  endif()
endif()
