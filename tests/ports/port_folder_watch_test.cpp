/*
 * Checks that SysfsPortSource notices ports coming and going through the event loop it is given.
 * Each case changes a FakeMachine or a pseudo-terminal, then runs the loop until the source's
 * notice has fetched a list with, or later without, the expected COM name. The callback is the one
 * place that calls listPorts(), so a change that is not announced leaves the wait to time out and
 * fails the test.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "linux/sysfs_port_source.h"
#include "testing/case_names.h"
#include "testing/poll_event_loop.h"
#include "tests/ports/fake_machine.h"

namespace lumtor {
namespace {

namespace fs = std::filesystem;
using doubles::FakeMachine;
using doubles::NameFromWhat;
using linux_platform::SysfsPortSource;

// A pseudo-terminal, the far end of the COM links below.
struct PseudoTerminal {
  // If openpty fails, both descriptors stay at -1 and the path stays empty, which the test checks
  // before it goes on.
  PseudoTerminal() {
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~PseudoTerminal() { close(); }
  // Can be called repeatedly: each descriptor is set to -1 once closed, so the destructor does
  // nothing after a case has closed the terminal itself. Hand the object on by reference, because
  // a copy would close the same descriptors.
  void close() {
    for (int* fd : {&master, &slave}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

struct PlugCase {
  const char* what;
  // Plug makes the port appear and pull makes it go again; pull relies on what plug has set up.
  std::function<void(FakeMachine&, PseudoTerminal&)> plug;
  std::function<void(FakeMachine&, PseudoTerminal&)> pull;
  const char* port;
};

class PortFolderWatchTest : public ::testing::TestWithParam<PlugCase> {};

// The source announces each change by itself: nothing here lists the ports but its notice.
TEST_P(PortFolderWatchTest, TheSourceAnnouncesAPortComingAndGoing) {
  FakeMachine machine;
  machine.console("tty0");  // the device folder exists from the start, as on any machine
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.path.empty());
  doubles::PollEventLoop loop;
  SysfsPortSource source(machine.prefix(), machine.roots(), linux_platform::assignComNames, &loop);
  // Empty until a notice arrives, which keeps "nothing announced yet" apart from "announced an
  // empty list".
  std::optional<std::vector<SerialPortEntry>> announced;
  ASSERT_TRUE(source.notifyChanges([&] { announced = source.listPorts(); }));
  auto listed = [&](bool present) {
    // The inner function outlives the call that makes it, so present is captured by value;
    // announced is a reference to the test's variable and shows the latest list.
    return [&, present] {
      if (!announced) return false;
      bool found = std::any_of(announced->begin(), announced->end(),
                               [](const SerialPortEntry& entry) { return entry.portName == GetParam().port; });
      return found == present;
    };
  };

  GetParam().plug(machine, terminal);
  // Looked at only after plug, because the USB case creates its node there.
  if (!machine.realNodes) GTEST_SKIP() << "device nodes cannot be created by this user";
  EXPECT_TRUE(loop.runUntil(listed(true), 10000));
  // Forgets the list from the plug, so the second wait needs a notice caused by the pull.
  announced.reset();
  GetParam().pull(machine, terminal);
  EXPECT_TRUE(loop.runUntil(listed(false), 10000));
}

// Three ways for a port to go: the link is removed, the link stays but its target closes, or the
// device node disappears while its sysfs entry stays. The adapter is COM1 because the machine has
// no other port and no link.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortFolderWatchTest,
    ::testing::Values(
        PlugCase{"link_to_a_pseudo_terminal_made_and_removed",
                 [](FakeMachine& m, PseudoTerminal& t) { m.link("com5", t.path); },
                 [](FakeMachine& m, PseudoTerminal&) { fs::remove(m.prefix() + "/dosdevices/com5"); }, "COM5"},
        PlugCase{"pseudo_terminal_behind_a_link_closed",
                 [](FakeMachine& m, PseudoTerminal& t) { m.link("COM7", t.path); },
                 [](FakeMachine&, PseudoTerminal& t) { t.close(); }, "COM7"},
        PlugCase{"usb_adapter_plugged_and_pulled",
                 [](FakeMachine& m, PseudoTerminal&) { m.usbSerial("ttyUSB0"); },
                 [](FakeMachine& m, PseudoTerminal&) { fs::remove(m.dev("ttyUSB0")); }, "COM1"}),
    NameFromWhat());

}  // namespace
}  // namespace lumtor
