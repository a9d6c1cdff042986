# Run by CPack on the files it is about to pack: strips each program and module as
# Debian's dh_strip does, also of the compiler's .comment and the .note section, which
# plain `strip` keeps.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46") # not ELF
    continue()
  endif()
  set(how)
  if(path MATCHES "\\.so$")
    set(how --strip-unneeded)
  endif()
  execute_process(COMMAND strip ${how} --remove-section=.comment --remove-section=.note "${path}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
