#pragma once
// Who keeps a serial device from being opened: other processes that have it open or locked, as
// /proc shows them, and the process a UUCP lock file ("LCK..ttyUSB0") names.
#include <optional>
#include <string>
#include <vector>

#include "core/platform/serial_device.h"

namespace lumtor::linux_platform {

struct HolderRoots {
  std::string proc = "/proc";
  std::vector<std::string> lockFolders = {"/run/lock", "/var/lock"};
};

// The live process other than this one that a lock file of `devicePath` names.
std::optional<PortHolder> lockFileHolder(const std::string& devicePath, const HolderRoots& roots);

// Every other process seen holding `devicePath` (an open descriptor or a lock on it), by process
// id, then the lock file's holder. Processes of other users show only through their locks.
std::vector<PortHolder> findPortHolders(const std::string& devicePath, const HolderRoots& roots);

}  // namespace lumtor::linux_platform
