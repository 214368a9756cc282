#pragma once
// The serial ports of a Linux machine under their COM names: the kernel's tty devices that have
// a device behind them, and the COM links of the Windows side. Ports whose node or link leads
// nowhere usable are left out; nothing here ever fails on a strange entry.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/port_source.h"
#include "linux/com_names.h"
#include "linux/port_folder_watch.h"

namespace lumtor::linux_platform {

class SysfsPortSource : public SerialPortSource {
 public:
  // How COM numbers are given out; tests may hand in a fixed list.
  using Assigner = std::function<std::vector<ComAssignment>(const std::string& prefix, const DeviceRoots& roots)>;

  // With a loop, the source watches its folders and tells of changes on that loop.
  explicit SysfsPortSource(std::string prefix, DeviceRoots roots = {}, Assigner assign = assignComNames,
                           EventLoop* loop = nullptr);

  // One entry per present port, by COM number; two names for one device give two entries.
  std::vector<SerialPortEntry> listPorts() override;
  bool notifyChanges(std::function<void()> onChanged) override;

  // The entry for one COM name, or nothing when no usable port is behind it.
  std::optional<SerialPortEntry> entryFor(const ComAssignment& assignment) const;

 private:
  // The device and sysfs folders with every link followed, worked out once per listing.
  struct ResolvedRoots {
    std::optional<std::string> dev;
    std::optional<std::string> sys;
  };
  ResolvedRoots resolveRoots() const;
  std::optional<SerialPortEntry> entryFor(const ComAssignment& assignment, const ResolvedRoots& roots) const;

  std::string prefix_;
  DeviceRoots roots_;
  Assigner assign_;
  EventLoop* loop_;
  std::unique_ptr<PortFolderWatch> watch_;
};

}  // namespace lumtor::linux_platform
