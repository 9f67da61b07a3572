# SPDX-License-Identifier: MIT
# The Windows build (preset windows, cmake/mingw-w64-x86_64.cmake): convert/ and its tests,
# run under wine. convert/platform/ has a Windows side for error texts and the standard
# descriptors so far; the files named below still open, read, replace or walk files, or
# catch signals, with POSIX calls outside it, and are left out (with moe2bmp) until those
# move behind convert/platform/; PNG files (PngFile and ScanLineDeflate, and ConvertResult
# for libspng's texts) wait for libdeflate and libspng built for MinGW. A new file of
# convert/ is built here unless it is named below.
set(left_out ConvertFile ConvertResult FileAt MoeFile MoePicture MoeSurvey PictureFile PngFile
  ReplaceFile ScanLineDeflate SourceFile TerminationSignals)
list(JOIN left_out "|" left_out)
get_target_property(sources convert SOURCES)
list(FILTER sources EXCLUDE REGEX "^(platform/posix/.*|(${left_out})\\.cpp)$")
set_property(TARGET convert PROPERTY SOURCES ${sources})

if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
