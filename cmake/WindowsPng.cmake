# SPDX-License-Identifier: MIT
# libdeflate and libspng for the Windows build, the very releases the Linux build links, so
# that both write the same PNG bytes (a deflate stream is what its encoder's version makes
# of it) and read PNG files alike. Debian builds neither for MinGW: their source packages,
# of the versions of the Linux build's libdeflate-dev and libspng-dev, are fetched from
# Debian's archive with apt-get source (apt's state in the build folder, so the system's is
# left alone and no deb-src lines need adding; apt checks them against the archive's signed
# index) and compiled here with Debian's patches applied. zlib, which libspng reads with,
# as Debian builds it for MinGW (libz-mingw-w64-dev), linked in statically. Defines the
# targets deflate and spng.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# The source packages of the Linux build's libraries, at their versions (a binary package
# rebuilt alone has a version of its own).
set(wanted "")
set(apt ${CMAKE_BINARY_DIR}/debian-sources)
foreach(dev IN ITEMS libdeflate-dev libspng-dev)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${dev}
    OUTPUT_VARIABLE source RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT source MATCHES "^([^ ]+) (.+)$")
    message(FATAL_ERROR "The Windows build takes its sources' versions from ${dev}: install it")
  endif()
  set(package ${CMAKE_MATCH_1})
  set(version ${CMAKE_MATCH_2})
  string(REGEX REPLACE "^[0-9]+:|-[^-]+$" "" upstream ${version})
  set(${package}_source ${apt}/${package}-${upstream})
  list(APPEND wanted ${package}=${version})
endforeach()

# Fetched again when the Linux build's versions change.
set(fetched "")
if(EXISTS ${apt}/fetched)
  file(READ ${apt}/fetched fetched)
endif()
if(NOT fetched STREQUAL "${wanted}")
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
  list(JOIN wanted " " shown)
  message(STATUS "Fetching Debian's source packages ${shown}")
  execute_process(COMMAND apt-get ${apt_options} update
    OUTPUT_FILE ${apt}/update.log ERROR_FILE ${apt}/update.log COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND apt-get ${apt_options} source ${wanted}
    WORKING_DIRECTORY ${apt}
    OUTPUT_FILE ${apt}/source.log ERROR_FILE ${apt}/source.log COMMAND_ERROR_IS_FATAL ANY)
  foreach(file IN ITEMS ${libdeflate_source}/lib/deflate_compress.c ${libspng_source}/spng/spng.c)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "No ${file} in Debian's source packages (see ${apt}/source.log)")
    endif()
  endforeach()
  file(WRITE ${apt}/fetched "${wanted}")
endif()

enable_language(C)
# Their own code, built as their makers build it: none of this project's warnings.
file(GLOB deflate_sources ${libdeflate_source}/lib/*.c ${libdeflate_source}/lib/*/cpu_features.c)
add_library(deflate STATIC ${deflate_sources})
target_include_directories(deflate SYSTEM PUBLIC ${libdeflate_source})
set_target_properties(deflate PROPERTIES C_STANDARD 99)

add_library(spng STATIC ${libspng_source}/spng/spng.c)
target_include_directories(spng SYSTEM PUBLIC ${libspng_source}/spng)
target_compile_definitions(spng PUBLIC SPNG_STATIC)
target_link_libraries(spng PUBLIC ZLIB::ZLIB)

set_target_properties(deflate spng PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)
