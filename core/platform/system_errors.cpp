#include "core/platform/system_errors.h"

#include <cerrno>

namespace lumtor {

namespace {

struct KnownError {
  int linuxError;
  const char* name;
  int windowsCode;
  int linuxNumber;  // Linux's own number: the Windows build's C library numbers some otherwise
};

// Windows codes: 1 invalid function, 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 8 not enough memory, 19 write protected, 87 invalid
// parameter, 112 disk full, 1167 device not connected, 1225 connection refused, 1231 network
// unreachable, 1232 host unreachable, 1460 timeout, 1921 name not resolved.
constexpr KnownError kKnownErrors[] = {
    {EACCES, "EACCES", 5, 13},   {EPERM, "EPERM", 5, 1},       {EBUSY, "EBUSY", 5, 16},       {EAGAIN, "EAGAIN", 5, 11},
    {EISDIR, "EISDIR", 5, 21},   {ENOENT, "ENOENT", 2, 2},     {ENXIO, "ENXIO", 2, 6},       {ENOTDIR, "ENOTDIR", 3, 20},
    {ELOOP, "ELOOP", 1921, 40},  {ENODEV, "ENODEV", kWindowsDeviceNotConnected, 19},  {EIO, "EIO", kWindowsDeviceNotConnected, 5},        {EINVAL, "EINVAL", 87, 22},
    {ENOTTY, "ENOTTY", 1, 25},   {EBADF, "EBADF", 6, 9},       {EMFILE, "EMFILE", 4, 24},     {ENOMEM, "ENOMEM", 8, 12},
    {EROFS, "EROFS", 19, 30},    {ENOSPC, "ENOSPC", 112, 28},   {ETIMEDOUT, "ETIMEDOUT", 1460, 110},
    {ECONNREFUSED, "ECONNREFUSED", 1225, 111}, {EHOSTUNREACH, "EHOSTUNREACH", 1232, 113}, {ENETUNREACH, "ENETUNREACH", 1231, 101},
    {ECONNRESET, "ECONNRESET", kWindowsDeviceNotConnected, 104},
};
// "A device attached to the system is not functioning".
constexpr int kGeneralFailure = 31;

const KnownError* known(int linuxError) {
  for (const KnownError& error : kKnownErrors) {
    if (error.linuxError == linuxError) return &error;
  }
  return nullptr;
}

}  // namespace

int windowsErrorCode(int linuxError) {
  const KnownError* error = known(linuxError);
  return error ? error->windowsCode : kGeneralFailure;
}

std::string linuxErrorName(int linuxError) {
  const KnownError* error = known(linuxError);
  return error ? error->name : "";
}

Bytes linuxErrorNote(int linuxError) {
  const KnownError* error = known(linuxError);
  std::string name = error ? error->name : "";
  std::string number = std::to_string(error ? error->linuxNumber : linuxError);
  return "(Linux: " + (name.empty() ? "erro " + number : name + ", erro " + number) + ")";
}

}  // namespace lumtor
