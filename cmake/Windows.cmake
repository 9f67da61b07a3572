# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/ and its tests,
# run under wine. The system's calls of convert/ are behind convert/platform/, which has a
# Windows side; PNG files (PngFile, PictureFile, and ConvertResult for libspng's texts) wait
# for libdeflate and libspng built for MinGW and are left out. A new file of convert/ is
# built here unless it is named below.
set(left_out ConvertResult PictureFile PngFile)
list(JOIN left_out "|" left_out)
get_target_property(sources convert SOURCES)
list(FILTER sources EXCLUDE REGEX "^(${left_out})\\.cpp$")
set_property(TARGET convert PROPERTY SOURCES ${sources})

if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
