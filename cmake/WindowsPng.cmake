# SPDX-License-Identifier: MIT
# libspng and zlib for the Windows build, the same releases the Linux build links, so both
# write the same PNG files. zlib as Debian builds it for MinGW (libz-mingw-w64-dev, linked
# in statically). Debian builds no MinGW libspng: its source package, of the version of the
# Linux build's libspng-dev, is fetched from Debian's archive with apt-get (with apt's state
# in the build folder, so the system's is left alone; apt checks it against the archive's
# signed index) and compiled here with Debian's patches applied. Defines the target spng.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

execute_process(COMMAND dpkg-query -W -f=\${Version} libspng-dev
  OUTPUT_VARIABLE spng_version RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR spng_version STREQUAL "")
  message(FATAL_ERROR "The Windows build takes libspng's version from libspng-dev: install it")
endif()
string(REGEX REPLACE "^[0-9]+:|-[^-]+$" "" spng_upstream ${spng_version})
set(apt ${CMAKE_BINARY_DIR}/debian-sources)
set(spng_source ${apt}/libspng-${spng_upstream})
if(NOT EXISTS ${apt}/libspng-${spng_version}.done)
  # The system's Debian sources, as source package lines.
  file(REMOVE_RECURSE ${apt})
  file(MAKE_DIRECTORY ${apt}/parts ${apt}/lists/partial ${apt}/cache/archives/partial)
  file(WRITE ${apt}/sources.list "")
  file(GLOB lists /etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  foreach(list IN LISTS lists)
    file(STRINGS ${list} lines REGEX "^deb ")
    list(TRANSFORM lines REPLACE "^deb " "deb-src ")
    list(JOIN lines "\n" lines)
    file(APPEND ${apt}/sources.list "${lines}\n")
  endforeach()
  file(GLOB parts /etc/apt/sources.list.d/*.sources)
  foreach(part IN LISTS parts)
    file(READ ${part} text)
    string(REGEX REPLACE "(^|\n)Types:[^\n]*" "\\1Types: deb-src" text "${text}")
    get_filename_component(name ${part} NAME)
    file(WRITE ${apt}/parts/${name} "${text}")
  endforeach()
  set(apt_options -q -o Dir::Etc::SourceList=${apt}/sources.list
    -o Dir::Etc::SourceParts=${apt}/parts -o Dir::State::Lists=${apt}/lists
    -o Dir::Cache=${apt}/cache)
  message(STATUS "Fetching Debian's source package libspng ${spng_version}")
  execute_process(COMMAND apt-get ${apt_options} update
    OUTPUT_FILE ${apt}/update.log ERROR_FILE ${apt}/update.log COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND apt-get ${apt_options} source libspng=${spng_version}
    WORKING_DIRECTORY ${apt}
    OUTPUT_FILE ${apt}/source.log ERROR_FILE ${apt}/source.log COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS ${spng_source}/spng/spng.c)
    message(FATAL_ERROR "No spng/spng.c in Debian's libspng source (see ${apt}/source.log)")
  endif()
  file(TOUCH ${apt}/libspng-${spng_version}.done)
endif()

enable_language(C)
add_library(spng STATIC ${spng_source}/spng/spng.c)
target_include_directories(spng SYSTEM PUBLIC ${spng_source}/spng)
target_compile_definitions(spng PUBLIC SPNG_STATIC)
target_link_libraries(spng PUBLIC ZLIB::ZLIB)
# Its own code, built as its makers build it: none of this project's warnings.
set_target_properties(spng PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)
