# The Win32 window holds no behaviour of its own: no file under win32/ includes a header of the
# activities (core/device), of a run without a window (core/commissioning) or of the line
# (core/serial). It reaches the program only through the form models, the presenters and the
# platform. Fails, naming each offending line.
#   cmake -DSOURCE_DIR=<tree> -P tools/check_win32_includes.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE win32_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/win32/*.h" "${SOURCE_DIR}/win32/*.cpp")
set(offending "")
foreach(win32_file IN LISTS win32_files)
  file(STRINGS "${SOURCE_DIR}/${win32_file}" include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS include_lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]core/(device|commissioning|serial)/")
      string(APPEND offending "\n  ${win32_file}: ${line}")
    endif()
  endforeach()
endforeach()
if(offending)
  message(FATAL_ERROR "win32/ includes a header of the program's behaviour; reach it through the form models, the presenters and the platform:${offending}")
endif()
