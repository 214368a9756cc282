#pragma once
// COM names for one run of the program. The first look numbers the ports as Wine does (links
// first); from then on a device keeps its number while it is away and gets it back when it
// returns, and a device seen for the first time takes a number no device has had in this run.
// A device is known by its /dev/serial/by-id name, else by its node; a dosdevices link by its
// own number, which it always fixes.
#include <map>
#include <string>
#include <vector>

#include "linux/com_names.h"
#include "linux/sysfs_port_source.h"

namespace lumtor::linux_platform {

class ComNameBook {
 public:
  ComNameBook(std::string prefix, DeviceRoots roots);

  // Every port present now, by number.
  std::vector<ComAssignment> assign();
  // The device path that a port name ("COMn" in any case, or n) opens now; "" when no present
  // port has that name.
  std::string resolve(const std::string& portName);
  // Where the dosdevices link of that port name points, present or not; "" without one.
  std::string linkTarget(const std::string& portName) const;
  // assign() in the form the port list takes.
  SysfsPortSource::Assigner assigner();
  const DeviceRoots& roots() const { return roots_; }

 private:
  std::string identityOf(const ComAssignment& assignment) const;

  std::string prefix_;
  DeviceRoots roots_;
  std::map<std::string, int> numbers_;        // identity -> the number it has in this run
};

}  // namespace lumtor::linux_platform
