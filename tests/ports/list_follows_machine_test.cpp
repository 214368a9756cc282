// The port list on a machine of real files as adapters come, go and change between two looks:
// every device the kernel has is listed under a COM name it keeps while its by-id name is the
// same, and the list shows the ports as they are, also when their number stays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ports/port_watch.h"
#include "linux/com_name_book.h"
#include "linux/sysfs_port_source.h"
#include "testing/case_names.h"
#include "testing/fake_serial_device.h"
#include "testing/recording_platform.h"
#include "testing/virtual_event_loop.h"
#include "tests/ports/fake_machine.h"

namespace lumtor {
namespace {

using doubles::FakeMachine;

// Keeps the latest delivered list, so when a look delivers nothing the comparison is made against
// the list before it. Failures pile up instead, which lets one check at the end of the run cover
// the steps before it.
class ShownEntries : public PortListListener {
 public:
  void portsListed(std::vector<Bytes> entries, std::vector<std::string>) override { shown = std::move(entries); }
  void listNote(Bytes) override {}
  void refreshFailed(const std::string& failure) override { failures.push_back(failure); }
  std::vector<Bytes> shown;
  std::vector<std::string> failures;
};

// The expected list is the complete list after the change, not the difference from the step
// before.
struct Step {
  std::function<void(FakeMachine&)> change;
  std::vector<Bytes> expected;
};

// One machine's story: arrange runs before the name book and the source are built, and the steps
// then act on that same machine in order.
struct MachineRun {
  const char* what;
  std::function<void(FakeMachine&)> arrange;
  std::vector<Bytes> atStart;
  std::vector<Step> steps;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const MachineRun& run, std::ostream* out) { *out << run.what; }

class ListFollowsMachine : public ::testing::TestWithParam<MachineRun> {};

TEST_P(ListFollowsMachine, EachLookShowsThePortsAsTheyAre) {
  FakeMachine machine;
  GetParam().arrange(machine);
  // This has to follow arrange, because realNodes turns false when a node is being made and not
  // when the machine is constructed.
  if (!machine.realNodes) GTEST_SKIP() << "device nodes cannot be created by this user";
  // One book serves the whole run and is declared before the source that takes its assigner. A new
  // book for each look could not show that a name is kept between looks.
  linux_platform::ComNameBook names(machine.prefix(), machine.roots());
  linux_platform::SysfsPortSource source(machine.prefix(), machine.roots(), names.assigner());
  doubles::VirtualEventLoop loop;
  doubles::FakeSerialDevice serial{loop};
  ComPort port(serial);
  doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  ShownEntries list;
  PortWatch watch(source, loop, dispatcher, port, "tecnico", list);

  // No virtual time passes before the comparison below, so atStart describes the first look and
  // not a later tick.
  watch.refresh();
  watch.resume();
  EXPECT_EQ(list.shown, GetParam().atStart);
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    // The whole change happens between two ticks: a pull and a plug in the same step reach the
    // list as one look.
    GetParam().steps[i].change(machine);
    loop.advance(1000);  // one tick of the list
    EXPECT_EQ(list.shown, GetParam().steps[i].expected);
  }
  EXPECT_TRUE(dialogs.errorReports.empty());
  EXPECT_TRUE(list.failures.empty());
}

Bytes usb(const std::string& com) { return "USB Serial Port (" + com + ")"; }
// A hex escape runs on through following hex digits. Here the first ends at the backslash and the
// second at the letter o, so the caption can stay one literal.
Bytes plain(const std::string& com) { return "Porta Comunica\xE7\xE3o (" + com + ")"; }

INSTANTIATE_TEST_SUITE_P(
    Runs, ListFollowsMachine,
    ::testing::Values(
        MachineRun{"ttyUSB1_without_ttyUSB0",
                   [](FakeMachine& m) {
                     m.uart("ttyS0");
                     // The adapter gets COM2, the next free number after ttyS0, although there is
                     // no ttyUSB0 before it.
                     m.usbSerial("ttyUSB1");
                     m.byId("usb-FTDI_FT232R_A", "ttyUSB1");
                   },
                   {plain("COM1"), usb("COM2")},
                   {}},
        MachineRun{"two_adapters_the_first_pulled_and_plugged_in_again_as_ttyUSB2",
                   [](FakeMachine& m) {
                     m.usbSerial("ttyUSB0");
                     m.byId("usb-FTDI_FT232R_A", "ttyUSB0");
                     m.usbSerial("ttyUSB1");
                     m.byId("usb-FTDI_FT232R_B", "ttyUSB1");
                   },
                   {usb("COM1"), usb("COM2")},
                   {{[](FakeMachine& m) { m.unplug("ttyUSB0"); }, {usb("COM2")}},
                    {[](FakeMachine& m) {
                       // The adapter returns under another node name but with by-id name A, so it
                       // gets COM1 back. B kept COM2 in the meantime and did not move up.
                       m.usbSerial("ttyUSB2");
                       m.byId("usb-FTDI_FT232R_A", "ttyUSB2");
                     },
                     {usb("COM1"), usb("COM2")}}}},
        MachineRun{"a_link_removed_while_its_device_stays",
                   [](FakeMachine& m) {
                     m.usbSerial("ttyUSB0");
                     m.byId("usb-FTDI_FT232R_A", "ttyUSB0");
                     // The link's lower-case com9 is listed as COM9. Once the link is gone the
                     // device remains and falls back to the first free number, COM1.
                     m.link("com9", m.dev("ttyUSB0"));
                   },
                   {usb("COM9")},
                   {{[](FakeMachine& m) { m.unlink("com9"); }, {usb("COM1")}}}},
        MachineRun{"one_adapter_replaced_by_another_within_a_refresh",
                   [](FakeMachine& m) {
                     m.uart("ttyS0");
                     m.usbSerial("ttyUSB0");
                     m.byId("usb-FTDI_FT232R_A", "ttyUSB0");
                   },
                   {plain("COM1"), usb("COM2")},
                   {{[](FakeMachine& m) {
                       m.unplug("ttyUSB0");
                       m.usbSerial("ttyUSB0");
                       // The node is ttyUSB0 again, but the by-id name is new: COM2 stays with A
                       // and B gets COM3. The count remains two, so comparing counts alone would
                       // miss the swap.
                       m.byId("usb-FTDI_FT232R_B", "ttyUSB0");
                     },
                     {plain("COM1"), usb("COM3")}}}}),
    doubles::NameFromWhat());

}  // namespace
}  // namespace lumtor
