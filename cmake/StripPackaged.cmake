# SPDX-License-Identifier: MIT
# Run by CPack once the packages' files are staged (CPACK_PRE_BUILD_SCRIPTS), after its own
# strip: the compiler's .comment and .note sections go too, as Debian's packaging tools
# remove them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${CPACK_BMPCONV_OBJCOPY} --remove-section=.comment
      --remove-section=.note ${file} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
