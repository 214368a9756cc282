# The user manual: manual/Lumtor.md (Portuguese, Markdown) with pictures of the program's own
# windows, rendered to Lumtor.pdf beside the program by Qt's PDF writer. No display, no TeX.
# The build-time runs ignore leaks, so that a sanitizer build makes its manual as well.
add_executable(lumtor-render-manual manual/render_manual.cpp)
target_link_libraries(lumtor-render-manual PRIVATE lumtor_qt)

set(LUMTOR_MANUAL_PICTURES ${CMAKE_CURRENT_BINARY_DIR}/manual-pictures)
set(LUMTOR_MANUAL_PDF ${CMAKE_CURRENT_BINARY_DIR}/Lumtor.pdf)
add_custom_command(OUTPUT ${LUMTOR_MANUAL_PICTURES}/main-0-porta.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${LUMTOR_MANUAL_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMTOR_MANUAL_PICTURES}/prefix/drive_c
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 WINEPREFIX=${LUMTOR_MANUAL_PICTURES}/prefix
          LUMTOR_SCREENSHOT_DIR=${LUMTOR_MANUAL_PICTURES} $<TARGET_FILE:lumtor>
  DEPENDS lumtor
  COMMENT "Taking the manual's pictures of the program")
add_custom_command(OUTPUT ${LUMTOR_MANUAL_PDF}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:lumtor-render-manual>
          ${CMAKE_CURRENT_SOURCE_DIR}/manual/Lumtor.md ${LUMTOR_MANUAL_PICTURES} ${LUMTOR_MANUAL_PDF}
  DEPENDS lumtor-render-manual manual/Lumtor.md ${LUMTOR_MANUAL_PICTURES}/main-0-porta.png
  COMMENT "Rendering the manual Lumtor.pdf")
add_custom_target(lumtor-manual ALL DEPENDS ${LUMTOR_MANUAL_PDF})
