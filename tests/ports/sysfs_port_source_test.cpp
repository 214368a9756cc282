/*
 * Runs SysfsPortSource against a fake machine and checks which serial ports listPorts() returns
 * and what it says of them. A test builds device nodes and sysfs entries with FakeMachine, hands
 * the source a function that returns a fixed set of COM assignments, and compares the entries that
 * come back. The function refers to the test's own vector, which has to be filled before the call
 * and outlive it. The last test uses a real pseudo terminal of the system instead of a node in the
 * fake /dev.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "linux/sysfs_port_source.h"
#include "tests/ports/fake_machine.h"

namespace lumtor {
namespace {

namespace fs = std::filesystem;
using linux_platform::ComAssignment;
using doubles::FakeMachine;
using linux_platform::DeviceRoots;
using linux_platform::SysfsPortSource;

struct Expected {
  std::string device;  // relative to the fake /dev unless absolute
  std::string port;
  bool usb;
};

struct EntryCase {
  // Doubles as the test's name in the suite, so it has to be unique there and made of letters,
  // digits and underscores, which is what GoogleTest accepts.
  const char* what;
  std::function<void(FakeMachine&)> arrange;
  // COM number and target (a name in the fake /dev, or absolute, or as written in a link).
  struct Given {
    // Has to be 1 or more for the port to be listed: no_number gives 0 and -1 for a ttyS0 that is
    // present and expects nothing.
    int number;
    std::string target;
    // Decides the matter for a pseudo terminal: LinkedTerminalTest gives the same path with and
    // without it and expects just the one with it.
    bool fromLink;
  };
  std::vector<Given> given;
  std::vector<Expected> expect;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.what; }

// Turns a target as the table writes it into the one the source is given. "ttyS0" becomes the path
// of that node in the fake /dev, while "", an absolute path and "../notes.txt" pass through
// unchanged, since the source itself has to cope with such link targets.
std::string targetPath(const FakeMachine& machine, const std::string& target) {
  if (target.empty() || target[0] == '/' || target.rfind("..", 0) == 0) return target;
  return machine.dev(target);
}

class EntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTest, OnlyPresentPortsAreListedInComOrder) {
  const EntryCase& c = GetParam();
  FakeMachine machine;
  c.arrange(machine);
  std::vector<ComAssignment> assignments;
  for (const auto& given : c.given) {
    assignments.push_back({given.number, targetPath(machine, given.target), given.fromLink});
  }
  SysfsPortSource source(machine.prefix(), machine.roots(),
                         [&](const std::string&, const DeviceRoots&) { return assignments; });

  std::vector<SerialPortEntry> found = source.listPorts();

  // Stops the test on a different count, because the loop indexes expect with positions taken from
  // found.
  ASSERT_EQ(found.size(), c.expect.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    std::string device = c.expect[i].device;
    // A relative link target is reported joined to the dosdevices folder and not normalised:
    // "../../dev/ttyUSB0" is expected as the prefix followed by "/dosdevices/../../dev/ttyUSB0".
    if (device[0] != '/') device = device.rfind("..", 0) == 0 ? machine.prefix() + "/dosdevices/" + device
                                                               : machine.dev(device);
    EXPECT_EQ(found[i].deviceName, device);
    EXPECT_EQ(found[i].portName, c.expect[i].port);
    EXPECT_EQ(found[i].usb, c.expect[i].usb);
  }
}

// Longer than Linux allows for a file name (255 bytes) or a path (4096), so looking it up fails
// with an error other than "not found". The case expects such entries to be skipped and the port
// after them still listed.
const std::string kLong(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTest,
    ::testing::Values(
        EntryCase{"plain_and_usb",
                  [](FakeMachine& m) {
                    m.uart("ttyS0");
                    m.usbSerial("ttyUSB0");
                    m.usbSerial("ttyACM0");
                  },
                  {{1, "ttyS0", false}, {2, "ttyUSB0", false}, {3, "ttyACM0", false}},
                  {{"ttyS0", "COM1", false}, {"ttyUSB0", "COM2", true}, {"ttyACM0", "COM3", true}}},
        EntryCase{"legacy_nodes_without_uart",
                  [](FakeMachine& m) {
                    // Of these four only ttyS1, given "4", is expected. A "0" rules the port out,
                    // and the blanks around ttyS3's " 0 " make no difference.
                    m.uart("ttyS0", "0");
                    m.uart("ttyS1", "4");
                    m.uart("ttyS2");
                    m.folder.write("sys/class/tty/ttyS2/uart", "unknown\n");
                    m.uart("ttyS3", " 0 ");
                  },
                  {{1, "ttyS0", false}, {2, "ttyS1", false}, {3, "ttyS2", false}, {4, "ttyS3", false}},
                  {{"ttyS1", "COM2", false}}},
        EntryCase{"sorted_by_com_number",
                  [](FakeMachine& m) {
                    // COM7 is handed over before COM1, so the expected order comes from the
                    // source's own sorting by number and not from the order of the assignments.
                    m.uart("ttyS0");
                    m.usbSerial("ttyUSB0");
                  },
                  {{7, "ttyUSB0", true}, {1, "ttyS0", false}},
                  {{"ttyS0", "COM1", false}, {"ttyUSB0", "COM7", true}}},
        EntryCase{"two_names_for_one_device",
                  [](FakeMachine& m) { m.usbSerial("ttyUSB0"); },
                  {{5, "ttyUSB0", true}, {7, "ttyUSB0", true}},
                  {{"ttyUSB0", "COM5", true}, {"ttyUSB0", "COM7", true}}},
        EntryCase{"empty_machine", [](FakeMachine&) {}, {}, {}},
        EntryCase{"node_without_sysfs_entry",
                  [](FakeMachine& m) { m.node("ttyUSB0"); },
                  {{1, "ttyUSB0", false}, {2, "ttyUSB0", true}},
                  {}},
        EntryCase{"virtual_console_behind_a_link",
                  [](FakeMachine& m) { m.console("tty1"); },
                  {{3, "tty1", true}},
                  {}},
        EntryCase{"dangling_and_non_device_links",
                  [](FakeMachine& m) {
                    // The file and the folder made here both exist, so finding something at the
                    // path is not enough: neither is a device, and neither gets an entry.
                    m.folder.write("prefix/notes.txt", "not a port");
                    fs::create_directories(m.folder / "prefix/some-folder");
                  },
                  {{1, "gone", true}, {2, "../notes.txt", true}, {3, "../some-folder", true}, {4, "", true}},
                  {}},
        EntryCase{"relative_link_target",
                  [](FakeMachine& m) { m.usbSerial("ttyUSB0"); },
                  {{9, "../../dev/ttyUSB0", true}},
                  {{"../../dev/ttyUSB0", "COM9", true}}},
        EntryCase{"very_long_name",
                  [](FakeMachine& m) { m.uart("ttyS0"); },
                  {{1, "/" + kLong, true}, {2, "ttyS0/" + kLong, false}, {3, "ttyS0", false}},
                  {{"ttyS0", "COM3", false}}},
        EntryCase{"unreadable_entries",
                  [](FakeMachine& m) {
                    // device link that loops on itself
                    m.node("ttyUSB0");
                    fs::create_directories(m.folder / "sys/class/tty/ttyUSB0");
                    // Following this link fails with ELOOP; the port is expected to be left out,
                    // and the error must not escape from listPorts().
                    fs::create_symlink("device", m.folder / "sys/class/tty/ttyUSB0/device");
                    // class entry that is a file instead of a folder
                    m.node("ttyUSB1");
                    m.folder.write("sys/class/tty/ttyUSB1", "");
                    // a type that cannot be read says nothing against the port
                    m.uart("ttyS0");
                    // The name has to be free first, since create_directories fails where a
                    // regular file stands. Reading a folder as a file then gives an error, and
                    // ttyS0 is still expected as COM1.
                    fs::remove(m.folder / "sys/class/tty/ttyS0/type");
                    fs::create_directories(m.folder / "sys/class/tty/ttyS0/type");
                    // nor does a fifo, which must not block the listing
                    m.uart("ttyS1");
                    // mkfifo does not replace an existing file, hence the removal. Opening a fifo
                    // to read waits for a writer unless asked not to, and none comes here.
                    fs::remove(m.folder / "sys/class/tty/ttyS1/type");
                    ::mkfifo((m.folder / "sys/class/tty/ttyS1/type").c_str(), 0644);
                  },
                  {{1, "ttyS0", false}, {2, "ttyS1", false}, {3, "ttyUSB0", false}, {4, "ttyUSB1", false}},
                  {{"ttyS0", "COM1", false}, {"ttyS1", "COM2", false}}},
        EntryCase{"no_number",
                  [](FakeMachine& m) { m.uart("ttyS0"); },
                  {{0, "ttyS0", false}, {-1, "ttyS0", false}},
                  {}}),
    [](const auto& info) { return std::string(info.param.what); });

// What a USB adapter says of itself comes from the USB device it hangs under, not from the hub.
struct DetailsCase {
  const char* what;
  std::string tty;
  std::vector<std::pair<std::string, std::string>> files;  // under the fake /sys/devices
  std::string maker, product, serialNumber;
};
void PrintTo(const DetailsCase& c, std::ostream* out) { *out << c.what; }

class UsbDetailsTest : public ::testing::TestWithParam<DetailsCase> {};

const std::string kHub = "devices/pci0000:00/0000:00:14.0/usb1";
// Details of the hub itself, which must not end up in an entry. In adapter_without_serial_number
// the expected serial number is empty although the hub above has one.
const std::vector<std::pair<std::string, std::string>> kHubFiles = {
    {kHub + "/idVendor", "1d6b\n"}, {kHub + "/manufacturer", "Linux 6.1.0 xhci-hcd\n"}, {kHub + "/serial", "0000:00:14.0\n"}};

TEST_P(UsbDetailsTest, MakerProductAndSerialNumberOfTheAdapter) {
  const DetailsCase& c = GetParam();
  FakeMachine machine;
  if (c.tty.rfind("ttyS", 0) == 0) {
    machine.uart(c.tty);
  } else {
    machine.usbSerial(c.tty);
  }
  for (const auto& [file, content] : kHubFiles) machine.folder.write("sys/" + file, content);
  // The table's paths start at the hub: "1-2/serial" lands in
  // sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/serial.
  for (const auto& [file, content] : c.files) machine.folder.write("sys/" + kHub + "/" + file, content);
  std::vector<ComAssignment> assignments{{4, machine.dev(c.tty), false}};
  SysfsPortSource source(machine.prefix(), machine.roots(),
                         [&](const std::string&, const DeviceRoots&) { return assignments; });

  std::vector<SerialPortEntry> found = source.listPorts();

  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].maker, c.maker);
  // Blanks and the newline around the value are gone: one file holds " Uno \n" and "Uno" is
  // expected.
  EXPECT_EQ(found[0].product, c.product);
  EXPECT_EQ(found[0].serialNumber, c.serialNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsbDetailsTest,
    ::testing::Values(
        DetailsCase{"ftdi_adapter",
                    "ttyUSB0",
                    {{"1-2/idVendor", "0403\n"},
                     {"1-2/manufacturer", "FTDI\n"},
                     {"1-2/product", "FT232R USB UART\n"},
                     {"1-2/serial", "A10KXYZ1\n"}},
                    "FTDI",
                    "FT232R USB UART",
                    "A10KXYZ1"},
        DetailsCase{"adapter_without_serial_number",
                    "ttyACM0",
                    {{"1-2/idVendor", "2341\n"}, {"1-2/manufacturer", "Arduino (www.arduino.cc)\n"}, {"1-2/product", " Uno \n"}},
                    "Arduino (www.arduino.cc)",
                    "Uno",
                    ""},
        DetailsCase{"built_in_port", "ttyS0", {}, "", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LinkedTerminalTest, ALinkToAPseudoTerminalIsAPlainPort) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // Copied at once, because ptsname returns a static buffer that a later call may overwrite.
  std::string slave = ::ptsname(master);
  FakeMachine machine;
  machine.link("com12", slave);
  std::vector<ComAssignment> assignments{{12, slave, true}, {13, slave, false}};
  SysfsPortSource source(machine.prefix(), machine.roots(),
                         [&](const std::string&, const DeviceRoots&) { return assignments; });

  // Has to run while the master is open, since the slave's node under /dev/pts goes away when the
  // master is closed.
  std::vector<SerialPortEntry> found = source.listPorts();
  ::close(master);

  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].deviceName, slave);
  EXPECT_EQ(found[0].portName, "COM12");
  EXPECT_FALSE(found[0].usb);
}

}  // namespace
}  // namespace lumtor
