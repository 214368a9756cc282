# `cmake --build build-windows --target package`: a ZIP with lumtor.exe (the window and the command
# line), the user manual that the Linux build renders (its renderer needs Qt, which Debian has only
# for Linux), the switcher's picture and a README.
install(TARGETS lumtor RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/qt/resources/comutadora.jpg DESTINATION . RENAME Comutadora.jpg)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
if(EXISTS ${LUMTOR_LINUX_BUILD}/Lumtor.pdf)
  install(FILES ${LUMTOR_LINUX_BUILD}/Lumtor.pdf DESTINATION .)
else()
  message(STATUS "No ${LUMTOR_LINUX_BUILD}/Lumtor.pdf: the ZIP goes without the manual (build the Linux side first)")
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME lumtor)
set(CPACK_PACKAGE_VERSION 3.1.0.0)
set(CPACK_PACKAGE_FILE_NAME lumtor_3.1.0.0_windows_x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
