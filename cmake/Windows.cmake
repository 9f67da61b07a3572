# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/ and its tests,
# run under wine. All of convert/ is built: its system calls are behind convert/platform/,
# which has a Windows side, and PNG files are written and read with libdeflate and libspng
# compiled for MinGW (cmake/WindowsPng.cmake).

# After the programs: the zip and the tests take moe2bmp where it is built.
include(cmake/WindowsPackage.cmake)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
