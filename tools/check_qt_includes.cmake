# The window's folder stays portable: no file under qt/ includes a POSIX header or one of linux/,
# so that the window builds for Windows wherever a Qt for Windows exists. The platform reaches it
# through core/platform and what app/ (Linux) or windows/ hands it. Fails, naming each offending line.
#   cmake -DSOURCE_DIR=<tree> -P tools/check_qt_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(posix_headers
  aio.h dirent.h dlfcn.h fcntl.h fnmatch.h glob.h grp.h iconv.h langinfo.h libgen.h netdb.h
  nl_types.h poll.h pthread.h pty.h pwd.h sched.h semaphore.h spawn.h strings.h syslog.h termios.h
  unistd.h utmp.h wordexp.h)
file(GLOB_RECURSE qt_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/qt/*.h" "${SOURCE_DIR}/qt/*.cpp")
set(offending "")
foreach(qt_file IN LISTS qt_files)
  file(STRINGS "${SOURCE_DIR}/${qt_file}" include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS include_lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "^(sys|arpa|net|netinet|linux)/" OR header IN_LIST posix_headers)
        string(APPEND offending "\n  ${qt_file}: ${line}")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"linux/")
      string(APPEND offending "\n  ${qt_file}: ${line}")
    endif()
  endforeach()
endforeach()
if(offending)
  message(FATAL_ERROR "qt/ includes POSIX or linux/ headers; reach the platform through core/platform instead:${offending}")
endif()
