# Cross-building Lumtor for 64-bit Windows on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# The -posix compilers: the win32 thread model of GCC 12 has no std::thread, std::mutex or
# std::condition_variable. The runtime is linked statically, so lumtor.exe needs only what
# Windows itself has. Tests run under Wine through CTest's emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LUMTOR_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LUMTOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMTOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMTOR_MINGW_TRIPLE}-windres)

# Only the cross tree is searched for libraries and headers (zlib from libz-mingw-w64-dev); the
# build machine's own glibc headers would break the build.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMTOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

find_program(LUMTOR_WINE64 wine64 PATHS /usr/lib/wine /usr/bin NO_DEFAULT_PATH)
if(LUMTOR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMTOR_WINE64})
endif()
