# SPDX-License-Identifier: MIT
# The release zip of the Windows build, `cpack` in its build folder:
# moe2bmp-VERSION-windows-x64.zip, a folder of that name holding moe2bmp.exe (the runtime
# linked in, so it runs alone), its manual as HTML (groff, from the manual page that Linux
# installs) and the licence, both named for Windows to open with a double click.
find_program(GROFF groff REQUIRED)
set(manual ${CMAKE_BINARY_DIR}/moe2bmp.html)
add_custom_command(OUTPUT ${manual}
  COMMAND ${GROFF} -man -Thtml ${PROJECT_SOURCE_DIR}/data/man/moe2bmp.1 > ${manual}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/man/moe2bmp.1)
add_custom_target(moe2bmp_manual ALL DEPENDS ${manual})

install(FILES ${manual} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
if(TARGET moe2bmp)
  install(TARGETS moe2bmp RUNTIME DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME moe2bmp)
# The zip's name, without .zip (also the folder it holds), for its test too.
set(windows_zip moe2bmp-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_FILE_NAME ${windows_zip})
set(CPACK_STRIP_FILES ON)
include(CPack)
