# Install rules and the Debian package. The program lives in a private folder lib/lumtor/ with a
# link in bin/; its data goes to share/. The manual is also linked into the program's folder,
# where the "Ajuda" button looks for it.
include(GNUInstallDirs)

# The icon for the menus, drawn by the same code as the window's icon.
add_executable(lumtor-make-icon packaging/make_icon.cpp)
find_package(Qt6 REQUIRED COMPONENTS Svg)
target_link_libraries(lumtor-make-icon PRIVATE lumtor_qt Qt6::Svg)
set(LUMTOR_ICON ${CMAKE_CURRENT_BINARY_DIR}/lumtor.svg)
add_custom_command(OUTPUT ${LUMTOR_ICON}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:lumtor-make-icon> ${LUMTOR_ICON}
  DEPENDS lumtor-make-icon
  COMMENT "Drawing the program's icon")

set(LUMTOR_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/lumtor.1.gz)
add_custom_command(OUTPUT ${LUMTOR_MAN_PAGE}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lumtor.1 > ${LUMTOR_MAN_PAGE}
  DEPENDS packaging/lumtor.1
  VERBATIM)
add_custom_target(lumtor-desktop-files ALL DEPENDS ${LUMTOR_ICON} ${LUMTOR_MAN_PAGE})

set(LUMTOR_PRIVATE_DIR lib/lumtor)
set(LUMTOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/lumtor)
# Relative links, so the tree works under any prefix.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/links/bin ${CMAKE_CURRENT_BINARY_DIR}/links/private)
file(CREATE_LINK ../${LUMTOR_PRIVATE_DIR}/lumtor ${CMAKE_CURRENT_BINARY_DIR}/links/bin/lumtor SYMBOLIC)
file(CREATE_LINK ../../${LUMTOR_DATA_DIR}/Lumtor.pdf ${CMAKE_CURRENT_BINARY_DIR}/links/private/Lumtor.pdf SYMBOLIC)

install(TARGETS lumtor RUNTIME DESTINATION ${LUMTOR_PRIVATE_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/links/bin/lumtor DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LUMTOR_MANUAL_PDF} DESTINATION ${LUMTOR_DATA_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/links/private/Lumtor.pdf DESTINATION ${LUMTOR_PRIVATE_DIR})
install(FILES packaging/br.com.morvane.Lumtor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/br.com.morvane.Lumtor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LUMTOR_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${LUMTOR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumtor)
set(CPACK_PACKAGE_VERSION 3.1.0.0)
set(CPACK_PACKAGE_CONTACT "Lumtor developers <lumtor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool of the USB switcher (Comutadora) and its RS-485 terminals")
set(CPACK_PACKAGE_DESCRIPTION
  "Lumtor finds the switcher on a serial port, reads and writes its settings, tests the terminals\nbehind it and writes the terminal network file CSerial.ini. Its texts and manual are Portuguese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found by no library link: the desktop's opener, and Qt's X11 and Wayland platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
