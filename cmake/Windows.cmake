# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/, moe2bmp.exe
# and their tests, run under wine. The system's calls of convert/ and tools/ are behind
# convert/platform/, which has a Windows side; PNG files are written and read with libdeflate
# and libspng compiled for MinGW (cmake/WindowsPng.cmake). The window, the thumbnailer,
# bmp2moe and the plugins are Linux's.
add_subdirectory(tools)

# After the programs: the zip and the tests take moe2bmp where it is built.
include(cmake/WindowsPackage.cmake)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
