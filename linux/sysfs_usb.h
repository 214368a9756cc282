#pragma once
// What sysfs tells of a serial device and the USB adapter it hangs under.
#include <optional>
#include <string>

namespace lumtor::linux_platform {

// The folder part of a path ("/" for a name at the top, "" for a bare name).
std::string folderOf(const std::string& path);

// The canonical form of a path, or nothing when it cannot be resolved (missing, loop, too long).
std::optional<std::string> resolved(const std::string& path);

// A short sysfs attribute without its surrounding blanks. Only regular files are read, so a
// fifo or a folder in a strange tree cannot block or confuse the reader.
std::optional<std::string> readAttribute(const std::string& path);

// The USB device a tty hangs under: the nearest folder above `deviceDir` (a resolved path below
// `sysRoot`) that has a vendor id.
std::optional<std::string> usbDeviceFolder(const std::string& deviceDir, const std::string& sysRoot);

struct UsbIds {
  std::string vendor;   // idVendor, four hex digits
  std::string product;  // idProduct
};

// The USB ids of the adapter behind the device node `devicePath` (/dev/ttyUSB0, or a link to
// it), looked up as /class/tty/<name>/device under `sysRoot`; nothing when it is not on USB.
std::optional<UsbIds> usbIdsOf(const std::string& devicePath, const std::string& sysRoot);

// The name under `devRoot`/serial/by-id of the link that leads to `devicePath`; "" for none.
std::string byIdNameOf(const std::string& devicePath, const std::string& devRoot);

}  // namespace lumtor::linux_platform
