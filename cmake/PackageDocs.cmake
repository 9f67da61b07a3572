# SPDX-License-Identifier: MIT
# Every package's /usr/share/doc/PACKAGE: the copyright file in the machine-readable format
# Debian uses, made from LICENSE, and the change log, made from NEWS. Included after every
# install rule, so it finds each package's install component and gives it both files.

# LICENSE is "MIT License", a blank line, its copyright line, a blank line, then the text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is no longer the MIT text this file expects")
endif()
set(holders ${CMAKE_MATCH_1})
# In the copyright format a text is indented by one space and its blank lines are " .".
string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " text " ${text}")
set(copyright ${PROJECT_BINARY_DIR}/package-docs/copyright)
file(WRITE ${copyright} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holders}
License: Expat
${text}
")

find_program(GZIP gzip REQUIRED)
set(changelog ${PROJECT_BINARY_DIR}/package-docs/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/NEWS > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS)
add_custom_target(changelog ALL DEPENDS ${changelog})

get_cmake_property(components COMPONENTS)
foreach(component IN LISTS components)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  if(NOT package)
    message(FATAL_ERROR "The install component ${component} has no CPACK_DEBIAN_${upper}_PACKAGE_NAME")
  endif()
  install(FILES ${copyright} ${changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component})
endforeach()
