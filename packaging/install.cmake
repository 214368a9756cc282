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

# Man pages and the Debian changelog go compressed without a time stamp, as Debian asks.
set(LUMTOR_GZIPPED)
foreach(source packaging/lumtor.1 packaging/lumtor-sim.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${gzipped}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND LUMTOR_GZIPPED ${gzipped})
endforeach()
add_custom_target(lumtor-desktop-files ALL DEPENDS ${LUMTOR_ICON} ${LUMTOR_GZIPPED})

set(LUMTOR_PRIVATE_DIR lib/lumtor)
set(LUMTOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/lumtor)
# Relative links, so the tree works under any prefix.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/links/bin ${CMAKE_CURRENT_BINARY_DIR}/links/private)
file(CREATE_LINK ../${LUMTOR_PRIVATE_DIR}/lumtor ${CMAKE_CURRENT_BINARY_DIR}/links/bin/lumtor SYMBOLIC)
file(CREATE_LINK ../../${LUMTOR_DATA_DIR}/Lumtor.pdf ${CMAKE_CURRENT_BINARY_DIR}/links/private/Lumtor.pdf SYMBOLIC)

install(TARGETS lumtor RUNTIME DESTINATION ${LUMTOR_PRIVATE_DIR})
# The simulator, to try the program without a switcher and to replay session records.
install(TARGETS lumtor-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/links/bin/lumtor DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LUMTOR_MANUAL_PDF} DESTINATION ${LUMTOR_DATA_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/links/private/Lumtor.pdf DESTINATION ${LUMTOR_PRIVATE_DIR})
install(FILES packaging/br.com.morvane.Lumtor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/br.com.morvane.Lumtor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LUMTOR_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lumtor.1.gz ${CMAKE_CURRENT_BINARY_DIR}/lumtor-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A version without a Debian revision makes a native package, whose changelog is changelog.gz.
install(FILES packaging/lumtor.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME lumtor)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumtor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumtor)
set(CPACK_PACKAGE_VERSION 3.1.0.0)
set(CPACK_PACKAGE_CONTACT "Morvane Tecnologia <lumtor@morvane.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool of the USB switcher (Comutadora) and its RS-485 terminals")
set(CPACK_PACKAGE_DESCRIPTION [=[
Lumtor finds the switcher on a serial port, reads and writes its settings,
tests the terminals behind it and writes the terminal network file
CSerial.ini. Its texts and manual are Portuguese.
.
lumtor-sim stands in for the switcher on a pseudo-terminal, to try the
program without one and to replay the program's session records.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found by no library link: the desktop's opener for folders, files and the manual's address.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# Qt's platform plugin for Wayland sessions (X11's comes with Qt's GUI library), and something
# to read the manual with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, evince | pdf-viewer")
set(CPACK_STRIP_FILES ON)
include(CPack)
