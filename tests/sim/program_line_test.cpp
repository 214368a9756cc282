// The program's own serial stack (the port object on the Linux terminal device, reached by its
// COM name) against the built lumtor-sim, on a real-time loop. Every wait is bounded.
#include <gtest/gtest.h>

#include <string>

#include "core/serial/com_port.h"
#include "core/serial/switcher_line.h"
#include "linux/termios_serial_device.h"
#include "sim/model/switcher_model.h"
#include "testing/poll_event_loop.h"
#include "testing/temp_folder.h"
#include "tests/sim/sim_process.h"

namespace lumtor::doubles {
namespace {

constexpr std::int64_t kPatienceMs = 5000;

class ProgramLineTest : public ::testing::Test {
 protected:
  // With --garble a byte at a wrong speed brings one byte back, so the test knows when the
  // simulator has read it.
  void start(std::vector<std::string> extra) {
    std::vector<std::string> args{"--prefix", folder.path(), "--com", "9", "--garble"};
    args.insert(args.end(), extra.begin(), extra.end());
    sim = std::make_unique<SimProcess>(args);
    ASSERT_NE(sim->firstLine().find("COM9"), std::string::npos);
    port.OnRxChar = [this](std::size_t count) { rx += port.ReadBytes(count); };
    port.Port = "COM9";
    port.OpenPort();
  }
  // Sends and waits for `count` bytes; returns what came.
  Bytes exchange(const Bytes& bytes, std::size_t count) {
    rx.clear();
    port.SendBytes(bytes);
    loop.runUntil([&] { return rx.size() >= count; }, kPatienceMs);
    return rx;
  }

  TempFolder folder;
  std::unique_ptr<SimProcess> sim;
  PollEventLoop loop;
  linux_platform::TermiosSerialDevice device{loop, folder.path()};
  ComPort port{device};
  Bytes rx;
};

TEST_F(ProgramLineTest, SearchSpeedsFindTheSwitcherOnlyAtItsOwn) {
  start({"--baud", "38400"});
  ASSERT_TRUE(port.Connected());
  SetStandardBaud(port, BaudRate::br115200);
  EXPECT_EQ(exchange("V", 1).size(), 1u);
  SetStandardBaud(port, BaudRate::br57600);
  EXPECT_EQ(exchange("V", 1).size(), 1u);
  SetStandardBaud(port, BaudRate::br38400);
  EXPECT_EQ(exchange("V", sim::kDefaultBanner.size()), sim::kDefaultBanner);

  // The default write moves the switcher to 115200; the custom speed is not it.
  EXPECT_EQ(exchange("XYZB1D1E0F\x1B\x1BV", 1).size(), 1u);
  SetCustomBaud(port, 230400);
  EXPECT_EQ(exchange("V", 1).size(), 1u);
  SetStandardBaud(port, BaudRate::br115200);
  EXPECT_EQ(exchange("XYZVFXYZCFXYZSF", 3), "110");
}

TEST_F(ProgramLineTest, ClosedAndReopenedPortFindsTheSwitcherAsItWasLeft) {
  start({"--online", "2", "--esc20"});
  SetStandardBaud(port, BaudRate::br115200);
  EXPECT_EQ(exchange("T02", 2), "\x1B" "1");
  port.ClosePort();
  port.OpenPort();  // at 115200 again: the port keeps its speed choice
  EXPECT_EQ(exchange("XYZE0F\x1B\x1BT02", 4), Bytes("\x1B" "02\x01"));
}

const Bytes kStatus01 = "\x1B" "01\x01";

TEST_F(ProgramLineTest, TheEchoOptionSendsEveryByteBackAheadOfTheAnswer) {
  start({"--echo", "--online", "1"});
  SetStandardBaud(port, BaudRate::br115200);
  EXPECT_EQ(exchange("T01", 7), "T01" + kStatus01);
  EXPECT_EQ(exchange("D01Aaaa", 7), "D01Aaaa");
  // The adapter echoes at the program's speed, whatever the switcher's: the echo comes back
  // ahead of the switcher's garbage.
  SetStandardBaud(port, BaudRate::br57600);
  EXPECT_EQ(exchange("V", 2).substr(0, 1), "V");
}

TEST_F(ProgramLineTest, InjectedBytesFollowEveryNthAnswer) {
  start({"--online", "1", "--inject", "1B00", "--inject-every", "2"});
  SetStandardBaud(port, BaudRate::br115200);
  EXPECT_EQ(exchange("T01", 4), kStatus01);
  EXPECT_EQ(exchange("T01", 6), kStatus01 + Bytes("\x1B\x00", 2));
  EXPECT_EQ(exchange("D01A", 1), "") << "a display command is no answer";
  EXPECT_EQ(exchange("T01", 4), kStatus01);
  EXPECT_EQ(exchange("XYZVF", 3), "1" + Bytes("\x1B\x00", 2));
}

}  // namespace
}  // namespace lumtor::doubles
