# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/ and its tests,
# run under wine, and the PNG encoder. convert/platform/ has a Windows side for error texts
# and the standard descriptors so far; the files named below still open, read, replace or
# walk files with POSIX calls outside it, and are left out (with moe2bmp) until those move
# behind convert/platform/. A new file of convert/ is built here unless it is named below.
set(posix_only ConvertFile FileAt MoeFile MoeSurvey ReplaceFile TerminationSignals)
list(JOIN posix_only "|" posix_only)
get_target_property(sources convert SOURCES)
list(FILTER sources EXCLUDE REGEX "^(platform/posix/.*|(${posix_only})\\.cpp)$")
set_property(TARGET convert PROPERTY SOURCES ${sources})

# moe2bmp's PNG encoder, on the same libspng and zlib as on Linux.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsPng.cmake)
add_library(png_encoder STATIC ${PROJECT_SOURCE_DIR}/tools/PngEncoder.cpp)
target_link_libraries(png_encoder PUBLIC convert spng)

if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
