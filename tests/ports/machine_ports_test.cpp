/*
 * Checks which serial devices a SysfsPortSource lists, under which COM names, in which order and
 * with which USB flag. The parameterised cases build a fake machine first and then point a source,
 * made without a name assigner, at its prefix and roots. The last test runs the source on the
 * computer that executes it and compares the result with its own walk through /dev and
 * /sys/class/tty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "linux/sysfs_port_source.h"
#include "tests/ports/fake_machine.h"

namespace lumtor {
namespace {

namespace fs = std::filesystem;
using linux_platform::SysfsPortSource;
using doubles::FakeMachine;

// One listed entry; its place in the case's vector is its expected place in the listing.
struct Expected {
  std::string device;  // name in the fake /dev
  std::string port;
  bool usb;
};

struct MachineCase {
  const char* what;
  std::function<void(FakeMachine&)> arrange;
  std::vector<Expected> expect;
};
void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.what; }

class MachineTest : public ::testing::TestWithParam<MachineCase> {};

TEST_P(MachineTest, PortsAreListedUnderTheirComNames) {
  FakeMachine machine;
  GetParam().arrange(machine);
  // A case that makes no nodes, such as empty_machine, leaves realNodes true and so runs for an
  // unprivileged user too.
  if (!machine.realNodes) GTEST_SKIP() << "device nodes cannot be created by this user";
  SysfsPortSource source(machine.prefix(), machine.roots());

  std::vector<SerialPortEntry> found = source.listPorts();

  // A fatal check, because the loop below uses the index of found to read the expected entries.
  ASSERT_EQ(found.size(), GetParam().expect.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(found[i].deviceName, machine.dev(GetParam().expect[i].device));
    EXPECT_EQ(found[i].portName, GetParam().expect[i].port);
    EXPECT_EQ(found[i].usb, GetParam().expect[i].usb);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MachineTest,
    ::testing::Values(
        MachineCase{"plain_and_usb_without_links",
                    [](FakeMachine& m) {
                      m.uart("ttyS0");
                      m.uart("ttyS1", "0");  // counted for numbering, but no UART answers there
                      // ttyS1 uses up COM2 without being listed, so the adapters start at COM3.
                      // ttyUSB devices are numbered before ttyACM ones.
                      m.usbSerial("ttyUSB0");
                      m.usbSerial("ttyACM0");
                    },
                    {{"ttyS0", "COM1", false}, {"ttyUSB0", "COM3", true}, {"ttyACM0", "COM4", true}}},
        MachineCase{"a_link_fixes_the_number",
                    [](FakeMachine& m) {
                      m.uart("ttyS0");
                      m.usbSerial("ttyUSB0");
                      // Without the link the adapter would be COM2; the link's number replaces the
                      // counted one.
                      m.link("com5", m.dev("ttyUSB0"));
                    },
                    {{"ttyS0", "COM1", false}, {"ttyUSB0", "COM5", true}}},
        MachineCase{"a_link_takes_com1",
                    [](FakeMachine& m) {
                      m.uart("ttyS0");
                      m.usbSerial("ttyUSB0");
                      // The link takes COM1 away from the built-in port, which moves to COM2. The
                      // adapter then comes first, since the entries are expected in order of their
                      // numbers.
                      m.link("COM1", m.dev("ttyUSB0"));
                    },
                    {{"ttyUSB0", "COM1", true}, {"ttyS0", "COM2", false}}},
        MachineCase{"a_missing_number_hides_nothing",
                    [](FakeMachine& m) {
                      // Numbers go to the devices that exist: ttyS1 becomes COM1, and the gap
                      // between ttyUSB0 and ttyUSB2 costs no number.
                      m.uart("ttyS1");  // no ttyS0
                      m.usbSerial("ttyUSB0");
                      m.usbSerial("ttyUSB2");
                      m.usbSerial("ttyACM0");
                    },
                    {{"ttyS1", "COM1", false}, {"ttyUSB0", "COM2", true}, {"ttyUSB2", "COM3", true},
                     {"ttyACM0", "COM4", true}}},
        MachineCase{"two_links_to_one_device",
                    [](FakeMachine& m) {
                      m.usbSerial("ttyUSB0");
                      m.link("com5", m.dev("ttyUSB0"));
                      // Each link gives an entry of its own, so the same device is expected twice
                      // and gets no counted number besides.
                      m.link("com7", m.dev("ttyUSB0"));
                    },
                    {{"ttyUSB0", "COM5", true}, {"ttyUSB0", "COM7", true}}},
        MachineCase{"empty_machine", [](FakeMachine& m) { fs::remove_all(m.prefix()); }, {}},
        MachineCase{"broken_links_are_left_out",
                    [](FakeMachine& m) {
                      m.uart("ttyS0");
                      // Two kinds of broken link: com3 points to a node that does not exist, com4
                      // to something that exists but is a directory.
                      m.link("com3", m.dev("ttyUSB9"));
                      m.link("com4", m.folder / "prefix");
                    },
                    {{"ttyS0", "COM1", false}}}),
    [](const auto& info) { return std::string(info.param.what); });

// Gives nullopt for a file that cannot be opened or holds no line. Comparing that with "0" is
// false, so a port without a readable type is still checked below.
std::optional<std::string> firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// This machine's own ports: every tty with a UART or a USB device behind it is listed, whatever
// its number, with the right kind.
TEST(ThisMachineTest, EveryRealSerialDeviceIsListed) {
  // An empty prefix has no COM links, so the names come from numbering alone. Without roots given,
  // the source looks at the real machine.
  doubles::TempFolder emptyPrefix;
  SysfsPortSource source(emptyPrefix.path());
  std::vector<SerialPortEntry> found = source.listPorts();

  std::set<std::string> names;
  for (const auto& entry : found) {
    EXPECT_TRUE(names.insert(entry.portName).second) << entry.portName << " listed twice";
  }
  for (const char* family : {"ttyS", "ttyUSB", "ttyACM"}) {
    for (int n = 0; n < 256; ++n) {
      std::string tty = family + std::to_string(n);
      if (!fs::exists("/dev/" + tty)) continue;
      std::string classDir = "/sys/class/tty/" + tty;
      std::error_code error;
      if (!fs::is_directory(classDir + "/device", error)) continue;
      // A ttyS node can exist with no UART behind it; the kernel then reports type 0 and the port
      // is not expected in the list.
      if (std::string(family) == "ttyS" && firstLine(classDir + "/type") == "0") continue;
      // Resolving the device link gives the path in the /sys/devices tree, where a USB device has
      // its bus as a parent. For example, .../usb1/1-2/1-2:1.0/ttyUSB0 contains "/usb", while a
      // path under platform/serial8250 does not.
      std::string device = fs::canonical(classDir + "/device", error).string();
      bool usb = device.find("/usb") != std::string::npos;
      SCOPED_TRACE(tty);
      auto listed = std::find_if(found.begin(), found.end(),
                                 [&](const SerialPortEntry& entry) { return entry.deviceName == "/dev/" + tty; });
      // Fatal, because the iterator is dereferenced in the next checks.
      ASSERT_NE(listed, found.end());
      EXPECT_EQ(listed->usb, usb);
      // Searching backwards from position 0 can match at the very start alone, which makes this a
      // prefix test.
      EXPECT_EQ(listed->portName.rfind("COM", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace lumtor
