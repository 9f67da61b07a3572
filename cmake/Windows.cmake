# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/ and its tests,
# run under wine. Built for now: the files without system calls, and what convert/platform/
# has a Windows side for (error texts, the standard descriptors). Opening, reading and
# replacing files and folder walking still use POSIX calls outside it; once they move
# behind convert/platform/, the rest of convert/ and moe2bmp follow. A file is built here
# only once it is named below, so a new POSIX-only file never breaks this build.
get_target_property(sources convert SOURCES)
list(FILTER sources INCLUDE REGEX
  "^(platform/windows/[^/]+|BmpFormat|ConvertResult|JoinPath|MoeDecoder|MoeName|MoePicture|OutputName|PrintableName)\\.cpp$")
set_property(TARGET convert PROPERTY SOURCES ${sources})
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
