/*
 * Closes the current device before the port name changes which one active() returns, then opens
 * that.
 */
#include "linux/either_serial_device.h"

namespace lumtor::linux_platform {

void EitherSerialDevice::open(const std::string& portName) {
  active().close();
  networkActive_ = ports_.addressOf(portName).has_value();
  active().open(portName);
}

}  // namespace lumtor::linux_platform
