#pragma once
// COM names on Linux, numbered as Wine numbers them: a link <prefix>/dosdevices/comN (any case)
// to a device fixes COMn; every other device takes the next free number from COM1 up, in the
// order /dev/ttyS0, ttyS1, ... then ttyUSB0, ... then ttyACM0, ..., each family by number. Wine's
// own probing stops at the first missing node of a family and so hides the adapters behind it
// (ttyUSB1 without ttyUSB0): here every node counts.
#include <string>
#include <vector>

#include "portable/com_port_name.h"

namespace lumtor::linux_platform {

struct DeviceRoots {
  std::string dev = "/dev";
  std::string sys = "/sys";
};

struct ComAssignment {
  int number = 0;           // n of COMn
  std::string devicePath;   // what the name opens (the link's target, or /dev/ttyXXX)
  bool fromLink = false;    // fixed by a dosdevices link
};

// The Windows side of the machine: $WINEPREFIX, else ~/.wine.
std::string winePrefix();

// Every COM name in use, sorted by number.
std::vector<ComAssignment> assignComNames(const std::string& prefix, const DeviceRoots& roots);

// Where the link that fixes COMn points ("" when there is none), whether or not a device is there.
std::string comLinkTarget(const std::string& prefix, int number);

using portable::comNumberOfName;

}  // namespace lumtor::linux_platform
