# The Windows side, cross-built with MinGW-w64 and run under Wine for its tests. Included by the
# top-level CMakeLists.txt after the core.

# Win32 platform layer: Windows' own calls, wide-character, no Qt.
add_library(lumtor_windows STATIC
  windows/console_end_watch.cpp
  windows/places.cpp
  windows/port_probe.cpp
  windows/registry_com_database.cpp
  windows/registry_port_source.cpp
  windows/serial_errors.cpp
  windows/settings_place.cpp
  windows/wide_text.cpp
  windows/win32_event_loop.cpp
  windows/win32_file_system.cpp
  windows/win32_launcher.cpp
  windows/win32_serial_device.cpp)
target_compile_definitions(lumtor_windows PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(lumtor_windows PUBLIC lumtor_core lumtor_portable shell32 ws2_32)

# The Win32 window: every form model bound to the standard control of its kind, the dialogs,
# the windows shown on demand. No behaviour of its own: see tools/check_win32_includes.cmake.
enable_language(RC)
add_library(lumtor_win32 STATIC
  win32/accessible_names.cpp
  win32/beside_system_loop.cpp
  win32/control_binder.cpp
  win32/diagnostics_window.cpp
  win32/main_window.cpp
  win32/modal_window.cpp
  win32/picture_window.cpp
  win32/settings_dialog_window.cpp
  win32/shown_text.cpp
  win32/tool_images.cpp
  win32/win32_dialogs.cpp
  win32/win32_windows.cpp
  win32/window.cpp
  win32/window_program.cpp)
target_link_libraries(lumtor_win32 PUBLIC lumtor_windows comctl32 comdlg32 ole32 oleacc windowscodecs gdi32)
lumtor_require_listed(lumtor_win32 win32 *.cpp)

# lumtor.exe: the window without a subcommand, the command line with one. The same app/cli
# sources as the Linux program; JSON and options from the Debian headers, through a folder of
# links so that the build never sees the build machine's own /usr/include.
set(LUMTOR_HEADER_LINKS ${CMAKE_CURRENT_BINARY_DIR}/header-links)
file(MAKE_DIRECTORY ${LUMTOR_HEADER_LINKS})
file(CREATE_LINK /usr/include/nlohmann ${LUMTOR_HEADER_LINKS}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/CLI ${LUMTOR_HEADER_LINKS}/CLI SYMBOLIC)
include(app/cli/cli_sources.cmake)
add_executable(lumtor windows/main.cpp win32/lumtor.rc ${LUMTOR_CLI_SOURCES})
target_include_directories(lumtor SYSTEM PRIVATE ${LUMTOR_HEADER_LINKS})
target_link_libraries(lumtor PRIVATE lumtor_win32)
target_link_options(lumtor PRIVATE -municode $<$<CONFIG:Release,MinSizeRel>:-s>)
lumtor_require_listed("lumtor_windows;lumtor;lumtor_portable" windows *.cpp)

include(sim/model/model_sources.cmake)
add_library(lumtor_sim STATIC ${LUMTOR_SIM_MODEL_SOURCES})
target_include_directories(lumtor_sim SYSTEM PRIVATE ${LUMTOR_HEADER_LINKS})
target_link_libraries(lumtor_sim PUBLIC lumtor_core)

# The test doubles that need no Linux.
add_library(lumtor_testing STATIC
  testing/fake_serial_device.cpp
  testing/fake_session_files.cpp
  testing/recording_platform.cpp
  testing/simulated_switcher.cpp
  testing/temp_folder.cpp
  testing/test_rig.cpp
  testing/virtual_event_loop.cpp)
target_link_libraries(lumtor_testing PUBLIC lumtor_core lumtor_sim lumtor_windows)

enable_testing()
find_program(LUMTOR_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
# Debian has no MinGW build of GoogleTest: its sources, built with the cross compiler.
set(LUMTOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${LUMTOR_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The same test sources as on Linux, one program per folder, wherever they do not need Linux:
# the folders that are plain core, and the plain-core files of the others.
set(LUMTOR_WINDOWS_TEST_SOURCES
  adapter/*.cpp commissioning/*.cpp core/*.cpp device/*.cpp diagnostics/*.cpp terminal/*.cpp testmode/*.cpp
  network/telnet_codec_test.cpp
  ports/port_list_test.cpp
  record/program_record_test.cpp record/record_format_test.cpp record/session_recorder_test.cpp
  serial/adapter_echo_test.cpp serial/serial_device_contract_test.cpp
  settings/terminal_network_file_test.cpp
  sim/console_test.cpp sim/simulated_switcher_test.cpp sim/switcher_model_test.cpp
  tools/opener_failure_test.cpp)
set(LUMTOR_WINDOWS_TEST_AREAS "")
foreach(pattern IN LISTS LUMTOR_WINDOWS_TEST_SOURCES)
  string(REGEX REPLACE "/.*" "" area "${pattern}")
  file(GLOB matched CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${pattern})
  list(APPEND LUMTOR_WINDOWS_TEST_SOURCES_${area} ${matched})
  list(APPEND LUMTOR_WINDOWS_TEST_AREAS ${area})
endforeach()
list(REMOVE_DUPLICATES LUMTOR_WINDOWS_TEST_AREAS)
foreach(area IN LISTS LUMTOR_WINDOWS_TEST_AREAS)
  add_executable(test_${area} ${LUMTOR_WINDOWS_TEST_SOURCES_${area}})
  target_link_libraries(test_${area} PRIVATE lumtor_testing gtest gmock gtest_main)
  target_compile_definitions(test_${area} PRIVATE LUMTOR_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # Listed when ctest runs, under the Wine that tools/run-windows-tests.sh has started.
  set(discovery_properties "")
  if(area STREQUAL "serial")
    # The serial device contract: the Win32 device on COM7 of the run's prefix, linked to a
    # pseudo-terminal whose far side tests/windows/far_line.py holds, one test at a time.
    target_link_libraries(test_serial PRIVATE ws2_32)
    set_target_properties(test_serial PROPERTIES CROSSCOMPILING_EMULATOR
      "${LUMTOR_SYSTEM_PYTHON};${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/far_line.py;--com;7;--;${LUMTOR_WINE64}")
    set(discovery_properties PROPERTIES RESOURCE_LOCK far_line_com7)
  endif()
  gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES ${discovery_properties})
endforeach()

# lumtor.exe under Wine against the Linux build's lumtor-sim, and beside the Linux lumtor for
# the JSON; each case makes a Wine prefix of its own. One test a case, so that they run side by side.
set(LUMTOR_LINUX_BUILD ${CMAKE_CURRENT_SOURCE_DIR}/build CACHE PATH
    "The Linux build whose lumtor-sim and lumtor the Wine tests run beside lumtor.exe")
# One CTest test for each case (a "def test_" line) of the unittest script `script`, whose class
# is `suite`: the script is run with `ARGN`, then the case's name.
function(lumtor_add_python_cases suite script)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(STRINGS ${script} cases REGEX "^    def test_")
  foreach(line IN LISTS cases)
    string(REGEX REPLACE "^    def test_([a-z0-9_]+).*" "\\1" case "${line}")
    add_test(NAME ${suite}.${case} COMMAND ${LUMTOR_SYSTEM_PYTHON} ${script} ${ARGN} ${suite}.test_${case})
    set_tests_properties(${suite}.${case} PROPERTIES TIMEOUT 200)
  endforeach()
endfunction()
lumtor_add_python_cases(WineCommandLine ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/command_line_under_wine_test.py
                        $<TARGET_FILE:lumtor> ${LUMTOR_LINUX_BUILD}/lumtor-sim ${LUMTOR_LINUX_BUILD}/lumtor)

# The Win32 layer's own tests, under Wine in the run's shared prefix: the registry's map of ports
# and ComDB as written by the tests, the Windows error codes through a stand-in of the calls.
file(GLOB LUMTOR_WINDOWS_LAYER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/*.cpp)
add_executable(test_windows ${LUMTOR_WINDOWS_LAYER_TESTS})
target_link_libraries(test_windows PRIVATE lumtor_testing gtest gmock gtest_main)
# One at a time: they share the run's registry.
gtest_discover_tests(test_windows DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                     PROPERTIES RESOURCE_LOCK wine_registry)

# The Win32 window's binding of the form models, in windows of the tests' own: under an X server
# of their own, one test at a time.
find_program(LUMTOR_XVFB_RUN xvfb-run)
file(GLOB LUMTOR_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32/*.cpp)
add_executable(test_win32 ${LUMTOR_WIN32_TESTS} win32/lumtor.rc)
target_link_libraries(test_win32 PRIVATE lumtor_win32 lumtor_testing gtest gmock gtest_main)
set_target_properties(test_win32 PROPERTIES CROSSCOMPILING_EMULATOR
  "${LUMTOR_XVFB_RUN};-a;-s;-screen 0 1024x768x24;${LUMTOR_WINE64}")
gtest_discover_tests(test_win32 DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES)

# The window end to end: lumtor.exe under Wine against the Linux build's lumtor-sim, driven
# through its controls by a second Windows program. One test a case, each with its own prefix
# and X server, so that they run side by side.
add_executable(window_driver tests/win32_e2e/window_driver.cpp)
target_link_libraries(window_driver PRIVATE lumtor_windows comctl32)
lumtor_add_python_cases(WindowUnderWine ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32_e2e/window_under_wine_test.py
                        $<TARGET_FILE:lumtor> $<TARGET_FILE:window_driver> ${LUMTOR_LINUX_BUILD}/lumtor-sim)

include(packaging/windows/package.cmake)
