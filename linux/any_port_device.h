#pragma once
// The devices behind one port object on Linux: a terminal of this machine and a device server's
// port, the COM name choosing between them. The names are the book shared with the port list.
#include "linux/com_name_book.h"
#include "linux/termios_serial_device.h"
#include "portable/either_serial_device.h"

namespace lumtor::linux_platform {

struct AnyPortDevice {
  AnyPortDevice(EventLoop& loop, ComNameBook& names, portable::NetworkPortBook& networkPorts)
      : local(loop, names), network(loop, networkPorts), either(local, network, networkPorts) {}
  TermiosSerialDevice local;
  portable::Rfc2217SerialDevice network;
  portable::EitherSerialDevice either;
};

}  // namespace lumtor::linux_platform
