#pragma once
// The operating system's error numbers as the program reports them: the Windows error code of
// the same failure for the messages that carry one, and the Linux name for the advice.
#include <string>

#include "core/text/bytes.h"

namespace lumtor {

// 5 for a forbidden or busy device, 2 for a missing one, 1167 for a device that is gone, 87 for
// a refused setting, ...; 31 (a device that does not work) when nothing closer fits.
int windowsErrorCode(int linuxError);

// ERROR_DEVICE_NOT_CONNECTED: what Windows reports once an open device has gone away.
constexpr int kWindowsDeviceNotConnected = 1167;

// "EACCES", or "" for a number without a name here.
std::string linuxErrorName(int linuxError);

// "(Linux: EACCES, erro 13)"
Bytes linuxErrorNote(int linuxError);

}  // namespace lumtor
