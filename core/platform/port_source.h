#pragma once
// Where the serial ports come from: one (device name, port name) pair per port, in a stable order.
#include <functional>
#include <string>
#include <vector>

namespace lumtor {

struct SerialPortEntry {
  std::string deviceName;  // the device behind the port, e.g. /dev/ttyUSB0
  std::string portName;    // the name it is opened by, e.g. COM33
  bool usb = false;        // a device on the USB bus
  bool openable = true;    // this user has the rights to open it
  // What a USB adapter says of itself; empty when unknown.
  std::string maker{};
  std::string product{};
  std::string serialNumber{};
  std::string usbIds{};  // "0403:6001", vendor and product
  std::string byId{};    // its name in /dev/serial/by-id
  // A port on a serial device server: its address "host:port"; "" for a port of this machine.
  std::string networkAddress{};
  // A network port declared under the COM name of a device of this machine: that device, which
  // the declaration hides (the name opens the network port); "" otherwise.
  std::string hiddenDevice{};
};

// Told the COM names of the listed ports at each listing, changed or not.
class PortsListedObserver {
 public:
  virtual ~PortsListedObserver() = default;
  virtual void portsListed(const std::vector<std::string>& portNames) = 0;
};

class SerialPortSource {
 public:
  virtual ~SerialPortSource() = default;
  // Throws when the list cannot be read.
  virtual std::vector<SerialPortEntry> listPorts() = 0;
  // Asks to be called on the loop's thread whenever the ports may have changed. False when the
  // source cannot tell: then only listing the ports again shows a change.
  virtual bool notifyChanges(std::function<void()> onChanged) = 0;
};

}  // namespace lumtor
