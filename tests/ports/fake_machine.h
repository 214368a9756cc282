#pragma once
// A made-up machine for the port source tests.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "linux/com_names.h"
#include "testing/temp_folder.h"

namespace lumtor::doubles {

// A machine made of files: /dev nodes are character device nodes where this user may create
// them (plain files elsewhere), /sys/class/tty entries point into a /sys/devices tree laid out as
// the kernel lays it out.
class FakeMachine {
 public:
  FakeMachine() { std::filesystem::create_directories(folder / "prefix/dosdevices"); }

  linux_platform::DeviceRoots roots() const { return {folder / "dev", folder / "sys"}; }
  std::string prefix() const { return folder / "prefix"; }
  std::string dev(const std::string& name) const { return folder / ("dev/" + name); }

  // A built-in serial port; type 0 is the kernel's "no UART found here".
  void uart(const std::string& name, const std::string& type = "4") {
    tty(name, "devices/platform/serial8250/serial8250:0/serial8250:0." + name.substr(4));
    folder.write("sys/class/tty/" + name + "/type", type + "\n");
  }
  void usbSerial(const std::string& name) {
    tty(name, "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/" + name);
  }
  // A tty without a device behind it (a virtual console).
  void console(const std::string& name) {
    node(name);
    std::filesystem::create_directories(folder / ("sys/class/tty/" + name));
  }
  void node(const std::string& name) {
    std::filesystem::create_directories(folder / "dev");
    std::string path = folder / ("dev/" + name);
    if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(4, 64 + nodes_++)) != 0) {
      realNodes = false;
      folder.write("dev/" + name, "");
    }
  }
  void link(const std::string& com, const std::string& target) {
    std::filesystem::create_symlink(target, folder / ("prefix/dosdevices/" + com));
  }
  // udev's name of an adapter, as /dev/serial/by-id holds it.
  void byId(const std::string& id, const std::string& tty) {
    std::filesystem::create_directories(folder / "dev/serial/by-id");
    std::filesystem::create_symlink("../../" + tty, folder / ("dev/serial/by-id/" + id));
  }
  // The adapter behind `tty` pulled out: its node, its tty entry and its by-id names go.
  void unplug(const std::string& tty) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "dev/serial/by-id", error)) {
      if (fs::read_symlink(entry.path(), error).filename() == tty) fs::remove(entry.path(), error);
    }
    fs::remove(folder / ("dev/" + tty));
    fs::remove_all(folder / ("sys/class/tty/" + tty));
  }
  void unlink(const std::string& com) { std::filesystem::remove(folder / ("prefix/dosdevices/" + com)); }

  TempFolder folder;
  // False once a node had to be a plain file (creating device nodes needs privileges).
  bool realNodes = true;

 private:
  unsigned nodes_ = 0;
  void tty(const std::string& name, const std::string& devicePath) {
    node(name);
    std::filesystem::create_directories(folder / ("sys/" + devicePath));
    std::filesystem::create_directories(folder / ("sys/class/tty/" + name));
    std::filesystem::create_symlink(folder / ("sys/" + devicePath), folder / ("sys/class/tty/" + name + "/device"));
  }
};

}  // namespace lumtor::doubles
