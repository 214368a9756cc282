#include "core/platform/system_errors.h"

#include <cerrno>

namespace lumtor {

namespace {

struct KnownError {
  int linuxError;
  const char* name;
  int windowsCode;
};

// Windows codes: 1 invalid function, 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 8 not enough memory, 19 write protected, 87 invalid
// parameter, 112 disk full, 1167 device not connected, 1225 connection refused, 1231 network
// unreachable, 1232 host unreachable, 1460 timeout, 1921 name not resolved.
constexpr KnownError kKnownErrors[] = {
    {EACCES, "EACCES", 5},   {EPERM, "EPERM", 5},       {EBUSY, "EBUSY", 5},       {EAGAIN, "EAGAIN", 5},
    {EISDIR, "EISDIR", 5},   {ENOENT, "ENOENT", 2},     {ENXIO, "ENXIO", 2},       {ENOTDIR, "ENOTDIR", 3},
    {ELOOP, "ELOOP", 1921},  {ENODEV, "ENODEV", kWindowsDeviceNotConnected},  {EIO, "EIO", kWindowsDeviceNotConnected},        {EINVAL, "EINVAL", 87},
    {ENOTTY, "ENOTTY", 1},   {EBADF, "EBADF", 6},       {EMFILE, "EMFILE", 4},     {ENOMEM, "ENOMEM", 8},
    {EROFS, "EROFS", 19},    {ENOSPC, "ENOSPC", 112},   {ETIMEDOUT, "ETIMEDOUT", 1460},
    {ECONNREFUSED, "ECONNREFUSED", 1225}, {EHOSTUNREACH, "EHOSTUNREACH", 1232}, {ENETUNREACH, "ENETUNREACH", 1231},
    {ECONNRESET, "ECONNRESET", kWindowsDeviceNotConnected},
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
  std::string name = linuxErrorName(linuxError);
  std::string number = std::to_string(linuxError);
  return "(Linux: " + (name.empty() ? "erro " + number : name + ", erro " + number) + ")";
}

}  // namespace lumtor
