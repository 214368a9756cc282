#pragma once
// A COM port of this machine and a device server's port, the COM name choosing between them.
#include "portable/either_serial_device.h"
#include "portable/network_port_book.h"
#include "portable/rfc2217_serial_device.h"
#include "windows/win32_serial_device.h"

namespace lumtor::windows_platform {

struct AnyPortDevice {
  AnyPortDevice(Win32EventLoop& loop, portable::NetworkPortBook& networkPorts)
      : local(loop), network(loop, networkPorts), either(local, network, networkPorts) {}
  Win32SerialDevice local;
  portable::Rfc2217SerialDevice network;
  portable::EitherSerialDevice either;
};

}  // namespace lumtor::windows_platform
