/*
 * Closes the device used so far before the name picks the next one.
 */
#include "portable/either_serial_device.h"

namespace lumtor::portable {

void EitherSerialDevice::open(const std::string& portName) {
  active().close();
  networkActive_ = ports_.addressOf(portName).has_value();
  active().open(portName);
}

}  // namespace lumtor::portable
