# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/ and its tests,
# run under wine. Only the files without system calls are built for now: opening, reading
# and replacing files, folder walking and error texts still use POSIX calls, which move
# behind convert/platform/ before the rest of convert/ and moe2bmp follow.
set_property(TARGET convert PROPERTY SOURCES
  ${PROJECT_SOURCE_DIR}/convert/BmpFormat.cpp
  ${PROJECT_SOURCE_DIR}/convert/JoinPath.cpp
  ${PROJECT_SOURCE_DIR}/convert/MoeDecoder.cpp
  ${PROJECT_SOURCE_DIR}/convert/MoeName.cpp
  ${PROJECT_SOURCE_DIR}/convert/MoePicture.cpp
  ${PROJECT_SOURCE_DIR}/convert/OutputName.cpp
  ${PROJECT_SOURCE_DIR}/convert/PrintableName.cpp
)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
