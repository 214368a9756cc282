# core's folders stand in layers, lowest first; a folder includes only itself and the folders of
# lower layers, so nothing low depends on what is built on it. Folders of one layer know nothing
# of each other. The form models (ui) hold what the windows show and include only text and the
# diagnostics' figures they chart: no activity reaches into a window, and no window model into
# an activity. Fails, naming each include that goes up or sideways, otherwise.
#   cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file touched on success>] -P tools/check_core_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers
  "text"            # byte strings, Windows-1252, hex, lines of text, notifiers
  "platform"        # what the program asks of the system and the window toolkit
  "events"          # the dispatcher, timers, the busy line
  "serial;network"  # the port and the line; Telnet and RFC 2217
  "settings;ports"  # the INI files and the program's settings; the port list and ComDB
  "record"          # the session record
  "device"          # the activities on the switcher: search, settings, test mode, terminal
  "diagnostics"     # the bus's figures, the installation report, a record read again
  "commissioning"   # a switcher brought up without a window
  "ui"              # the form models
  "app")            # the presenters
set(form_model_includes text diagnostics)

set(level 0)
foreach(layer IN LISTS layers)
  foreach(folder IN LISTS layer)
    set(level_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

file(GLOB_RECURSE core_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp")
set(offending "")
foreach(core_file IN LISTS core_files)
  string(REGEX MATCH "^core/([^/]+)/" folder_match "${core_file}")
  set(folder "${CMAKE_MATCH_1}")
  if(NOT DEFINED level_of_${folder})
    string(APPEND offending "\n  ${core_file}: its folder core/${folder} has no layer")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${core_file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/")
  foreach(line IN LISTS include_lines)
    string(REGEX MATCH "\"core/([^/\"]+)/" included_match "${line}")
    set(included "${CMAKE_MATCH_1}")
    if(included STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED level_of_${included})
      string(APPEND offending "\n  ${core_file}: ${line} (core/${included} has no layer)")
    elseif(NOT level_of_${included} LESS level_of_${folder})
      string(APPEND offending "\n  ${core_file}: ${line} (${folder} stands below ${included})")
    elseif(folder STREQUAL "ui" AND NOT included IN_LIST form_model_includes)
      list(JOIN form_model_includes " and " allowed)
      string(APPEND offending "\n  ${core_file}: ${line} (the form models include only ${allowed})")
    endif()
  endforeach()
endforeach()

if(offending)
  message(FATAL_ERROR "core/'s folders include only the layers below them; these lines do not:${offending}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
