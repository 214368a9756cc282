#include "linux/sysfs_usb.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace lumtor::linux_platform {

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::string> resolved(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return std::nullopt;
  // Given a null buffer, realpath() allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::optional<std::string> readAttribute(const std::string& path) {
  if (path.size() >= PATH_MAX) return std::nullopt;
  // O_NONBLOCK keeps the open from waiting on a fifo; the type is then checked on the open
  // descriptor.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  char buffer[64];
  ssize_t got = -1;
  // One read is made, so a value longer than 64 bytes is cut.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got < 0) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(got));
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

std::optional<std::string> usbDeviceFolder(const std::string& deviceDir, const std::string& sysRoot) {
  // With the root /sys, a start at /sys/a/b tries that folder, then /sys/a, and stops at /sys.
  for (std::string folder = deviceDir; folder.size() > sysRoot.size(); folder = folderOf(folder)) {
    if (readAttribute(folder + "/idVendor")) return folder;
  }
  return std::nullopt;
}

std::optional<UsbIds> usbIdsOf(const std::string& devicePath, const std::string& sysRoot) {
  const auto node = resolved(devicePath);
  const auto root = resolved(sysRoot);
  if (!node || !root) return std::nullopt;
  const auto device = resolved(*root + "/class/tty/" + node->substr(node->rfind('/') + 1) + "/device");
  // The climb compares only lengths, so the device must be shown to lie under the root first.
  if (!device || device->compare(0, root->size(), *root) != 0) return std::nullopt;
  const auto usb = usbDeviceFolder(*device, *root);
  if (!usb) return std::nullopt;
  UsbIds ids{readAttribute(*usb + "/idVendor").value_or(""), readAttribute(*usb + "/idProduct").value_or("")};
  // An id that is blank or unreadable counts as none.
  if (ids.vendor.empty() || ids.product.empty()) return std::nullopt;
  return ids;
}

std::string byIdNameOf(const std::string& devicePath, const std::string& devRoot) {
  const std::optional<std::string> device = resolved(devicePath);
  if (!device) return {};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(devRoot + "/serial/by-id", error)) {
    if (resolved(entry.path().string()) == device) return entry.path().filename().string();
  }
  return {};
}

}  // namespace lumtor::linux_platform
