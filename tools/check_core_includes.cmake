# The core is standard C++ only: every file under core/ may include the C++ standard library and
# core's own headers ("core/..."), nothing else. Fails, naming each offending line, otherwise.
#   cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file touched on success>] -P tools/check_core_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
  cinttypes climits clocale cmath compare complex concepts condition_variable coroutine csetjmp
  csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
  execution filesystem format forward_list fstream functional future initializer_list iomanip ios
  iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
  numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
  syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version)

file(GLOB_RECURSE core_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp")
set(offending "")
foreach(core_file IN LISTS core_files)
  file(STRINGS "${SOURCE_DIR}/${core_file}" include_lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS include_lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      if(CMAKE_MATCH_1 IN_LIST standard_headers)
        continue()
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(core/[^\"]+)\"")
      continue()
    endif()
    string(APPEND offending "\n  ${core_file}: ${line}")
  endforeach()
endforeach()

if(offending)
  message(FATAL_ERROR "core/ includes only the standard library and core/ headers; these lines do not:${offending}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
