#include "linux/sysfs_port_source.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "linux/sysfs_usb.h"

namespace lumtor::linux_platform {

namespace {

bool isFolder(const std::string& path) {
  struct stat info {};
  return path.size() < PATH_MAX && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ttyS0, ttyS1, ...: the 8250 family, whose nodes exist whether or not a UART answers there.
bool isLegacyUartName(const std::string& tty) {
  return tty.size() > 4 && tty.compare(0, 4, "ttyS") == 0 &&
         std::all_of(tty.begin() + 4, tty.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The kernel reports port type 0 (or a uart of "unknown") where it found no UART.
bool uartPresent(const std::string& classDir) {
  if (auto type = readAttribute(classDir + "/type"); type && *type == "0") return false;
  for (const char* where : {"/uart", "/device/uart"}) {
    if (auto uart = readAttribute(classDir + where); uart && *uart == "unknown") return false;
  }
  return true;
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The manufacturer, product and serial number are what the adapter says of itself.
void addUsbDetails(const std::string& deviceDir, const std::string& sysRoot, SerialPortEntry& entry) {
  const auto folder = usbDeviceFolder(deviceDir, sysRoot);
  if (!folder) return;
  entry.maker = readAttribute(*folder + "/manufacturer").value_or("");
  entry.product = readAttribute(*folder + "/product").value_or("");
  entry.serialNumber = readAttribute(*folder + "/serial").value_or("");
  const std::string vendor = readAttribute(*folder + "/idVendor").value_or("");
  const std::string product = readAttribute(*folder + "/idProduct").value_or("");
  if (!vendor.empty() && !product.empty()) entry.usbIds = vendor + ":" + product;
}

}  // namespace

SysfsPortSource::SysfsPortSource(std::string prefix, DeviceRoots roots, Assigner assign, EventLoop* loop)
    : prefix_(std::move(prefix)), roots_(std::move(roots)), assign_(std::move(assign)), loop_(loop) {}

bool SysfsPortSource::notifyChanges(std::function<void()> onChanged) {
  watch_.reset();
  if (loop_ == nullptr) return false;
  watch_ = std::make_unique<PortFolderWatch>(*loop_, prefix_, roots_, std::move(onChanged));
  return watch_->active();
}

std::vector<SerialPortEntry> SysfsPortSource::listPorts() {
  std::vector<ComAssignment> assignments = assign_(prefix_, roots_);
  std::stable_sort(assignments.begin(), assignments.end(),
                   [](const ComAssignment& a, const ComAssignment& b) { return a.number < b.number; });
  const ResolvedRoots roots = resolveRoots();
  std::vector<SerialPortEntry> entries;
  for (const ComAssignment& assignment : assignments) {
    if (auto entry = entryFor(assignment, roots)) entries.push_back(std::move(*entry));
  }
  return entries;
}

SysfsPortSource::ResolvedRoots SysfsPortSource::resolveRoots() const {
  return {resolved(roots_.dev), resolved(roots_.sys)};
}

std::optional<SerialPortEntry> SysfsPortSource::entryFor(const ComAssignment& assignment) const {
  return entryFor(assignment, resolveRoots());
}

std::optional<SerialPortEntry> SysfsPortSource::entryFor(const ComAssignment& assignment,
                                                         const ResolvedRoots& roots) const {
  if (assignment.number < 1) return std::nullopt;
  std::string path = assignment.devicePath;
  if (path.empty()) return std::nullopt;
  // A relative link target counts from the links' own folder.
  if (path[0] != '/') path = prefix_ + "/dosdevices/" + path;
  if (path.size() >= PATH_MAX) return std::nullopt;

  struct stat node {};
  if (::stat(path.c_str(), &node) != 0) return std::nullopt;  // missing or a dangling link
  auto target = resolved(path);
  if (!target) return std::nullopt;

  SerialPortEntry entry;
  entry.deviceName = path;
  entry.portName = "COM" + std::to_string(assignment.number);
  entry.openable = ::access(path.c_str(), R_OK | W_OK) == 0;

  // A node straight in the device folder counts only as one of the kernel's ttys with a device
  // behind it: a virtual terminal, a stale node or /dev/null is no serial port.
  if (roots.dev && folderOf(*target) == *roots.dev) {
    const std::string tty = baseName(*target);
    const std::string classDir = roots_.sys + "/class/tty/" + tty;
    const std::string deviceDir = classDir + "/device";
    if (!isFolder(deviceDir)) return std::nullopt;
    if (isLegacyUartName(tty) && !uartPresent(classDir)) return std::nullopt;
    auto device = resolved(deviceDir);
    if (device && roots.sys && device->compare(0, roots.sys->size(), *roots.sys) == 0) {
      entry.usb = device->find("/usb", roots.sys->size()) != std::string::npos;
      if (entry.usb) addUsbDetails(*device, *roots.sys, entry);
    }
    entry.byId = byIdNameOf(path, roots_.dev);
    return entry;
  }

  // Anywhere else only a link the user made to a character device (a pseudo-terminal, say)
  // names a port.
  if (!assignment.fromLink || !S_ISCHR(node.st_mode)) return std::nullopt;
  return entry;
}

}  // namespace lumtor::linux_platform
