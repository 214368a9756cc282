// The USB ids of the adapter behind a serial device, as the fix for ModemManager needs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fake_machine.h"
#include "linux/sysfs_usb.h"

namespace lumtor::doubles {
namespace {

using linux_platform::usbIdsOf;

const std::string kAdapter = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/";

TEST(UsbIdsTest, TheAdaptersOwnIdsNotTheHubs) {
  FakeMachine machine;
  machine.usbSerial("ttyUSB0");
  machine.folder.write("sys/devices/pci0000:00/0000:00:14.0/usb1/idVendor", "1d6b\n");
  machine.folder.write("sys/devices/pci0000:00/0000:00:14.0/usb1/idProduct", "0002\n");
  machine.folder.write(kAdapter + "idVendor", "0403\n");
  machine.folder.write(kAdapter + "idProduct", "6001\n");
  // The COM link leads to the node; the ids are those of the adapter above the tty.
  std::filesystem::create_symlink(machine.dev("ttyUSB0"), machine.folder / "serial-link");

  for (const std::string& path : {machine.dev("ttyUSB0"), std::string(machine.folder / "serial-link")}) {
    SCOPED_TRACE(path);
    std::optional<linux_platform::UsbIds> ids = usbIdsOf(path, machine.roots().sys);
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->vendor, "0403");
    EXPECT_EQ(ids->product, "6001");
  }
}

TEST(UsbIdsTest, NoIdsForABuiltInPortOrAPseudoTerminal) {
  FakeMachine machine;
  machine.uart("ttyS0");
  machine.node("pts7");

  EXPECT_FALSE(usbIdsOf(machine.dev("ttyS0"), machine.roots().sys).has_value());
  EXPECT_FALSE(usbIdsOf(machine.dev("pts7"), machine.roots().sys).has_value());
  EXPECT_FALSE(usbIdsOf(machine.dev("missing"), machine.roots().sys).has_value());
}

TEST(UsbIdsTest, AnAdapterWithoutAProductIdGivesNone) {
  FakeMachine machine;
  machine.usbSerial("ttyACM0");
  machine.folder.write(kAdapter + "idVendor", "2341\n");

  EXPECT_FALSE(usbIdsOf(machine.dev("ttyACM0"), machine.roots().sys).has_value());
}

}  // namespace
}  // namespace lumtor::doubles
