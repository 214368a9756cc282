#pragma once
// The real file system of the machine the tests run on.
#ifdef _WIN32
#include "windows/win32_file_system.h"
namespace lumtor::doubles {
using HostFileSystem = windows_platform::Win32FileSystem;
}
#else
#include "linux/posix_file_system.h"
namespace lumtor::doubles {
using HostFileSystem = linux_platform::PosixFileSystem;
}
#endif
