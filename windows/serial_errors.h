#pragma once
// The Windows error codes the serial device meets, and what a technician is told of each: the
// message keeps the code ("(win error code: 5)"), the advice says why and what to do.
#include <string>

#include "core/platform/serial_device.h"

namespace lumtor::windows_platform {

// The codes by which Windows tells that an open port's device has left: the adapter pulled out
// (ERROR_DEVICE_REMOVED, ERROR_BAD_COMMAND, ERROR_NOT_READY, ERROR_DEVICE_NOT_CONNECTED), or
// the far side of the line closed (ERROR_BROKEN_PIPE).
bool meansDeviceRemoved(unsigned long error);

// The errno of the same failure, as the program's other serial layers keep it: ENOENT for a
// missing port, EBUSY for a held one, EIO for a far side that hung up, ENODEV for a removed device.
int errnoOf(unsigned long error);

// "Dispositivo: ...", "Motivo: ... (Windows: erro N).", "Solução: ..." for a failed step.
Bytes serialAdvice(const SerialFailure& failure, unsigned long error);

class Win32ComPortError : public EComPort {
 public:
  Win32ComPortError(const std::string& step, SerialFailure failure, unsigned long error);
};

class Win32DeviceGone : public EDeviceGone {
 public:
  Win32DeviceGone(const std::string& step, SerialFailure failure, unsigned long error);
};

}  // namespace lumtor::windows_platform
