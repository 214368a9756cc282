// What every serial device must do for the port object, checked on the fake, on a real
// pseudo-terminal and on a network port through ser2net alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform/system_errors.h"
#include "serial_harness.h"

namespace lumtor::doubles {
namespace {

using namespace std::chrono_literals;

// The counter is an int so that it can reach 256 and end the loop; an eight-bit char never could.
Bytes allByteValues() {
  Bytes bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Seven is odd, so each run of 256 bytes holds every value once, and i / 256 shifts each run by
// one. Byte 1 is 7, byte 37 is 259 & 0xFF = 3, and byte 256 is 1793 & 0xFF = 1 where byte 0 was 0.
// A lost, repeated or swapped block of 256 therefore shows in a comparison.
Bytes pattern(std::size_t size) {
  Bytes bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  return bytes;
}

struct Payload {
  const char* name;
  Bytes bytes;
};

// Built once and shared by the write and read tests. The NUL payload passes its length because a C
// string would end at its first byte.
const std::vector<Payload>& payloads() {
  static const std::vector<Payload> all = {
      {"one byte", "V"},
      {"NUL bytes", Bytes("\0\x01\0\0", 4)},
      // Line ends, XON/XOFF, interrupt, erase and the high half: nothing may be translated or eaten.
      {"every byte value", allByteValues()},
      {"three thousand bytes", pattern(3000)},
  };
  return all;
}

// Each test body runs once per device kind, on a harness that SetUp makes anew. The counters and
// collected bytes last for the whole test, so a test that loops must reset them or compare with
// running totals.
class SerialDeviceContract : public ::testing::TestWithParam<DeviceKind> {
 protected:
  void SetUp() override { harness = makeHarness(GetParam()); }

  void openLine() {
    device().open(harness->portName());
    device().applyLineSettings(115200);
  }
  // Watches the line the way the port object does: count, then read that many.
  void watchAndCollect() {
    // The count is recorded before the read, so a test can tell how many bytes each notification
    // found and whether one came with nothing to read.
    device().watch([this] {
      ++notifications;
      std::size_t waiting = device().bytesWaiting();
      counts.push_back(waiting);
      collected += device().read(waiting);
    });
  }
  // Looked up through the harness on each call, so it stays right after a test replaces the
  // harness. A reference kept across such a replacement would dangle.
  SerialDevice& device() { return harness->device(); }

  std::unique_ptr<SerialHarness> harness;
  int notifications = 0;
  std::vector<std::size_t> counts;
  Bytes collected;
};

TEST_P(SerialDeviceContract, OpensClosesAndOpensAgain) {
  openLine();
  device().close();
  openLine();
  // The bytes go out after the second open, so they prove that the reopened line works and not
  // just that open returned.
  EXPECT_EQ(device().write("AB", 1000ms), 2u);
  EXPECT_TRUE(harness->runUntil([&] { return harness->farReceived() == "AB"; }, 500));
  device().close();
  device().close();  // closing twice is harmless
}

TEST_P(SerialDeviceContract, MissingPortRaisesTheOpenErrorWithErrno) {
  try {
    device().open(harness->missingPortName());
    FAIL() << "opened a port that does not exist";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.linuxError(), ENOENT);
    EXPECT_EQ(std::string(error.what()), "Unable to open com port (win error code: 2)");
  }
  // A failed open must leave the device closed, so a write afterwards raises too.
  EXPECT_THROW(device().write("x", 100ms), EComPort);
}

// A COM name opens its port in any letter case or as a bare number; other spellings open nothing.
TEST_P(SerialDeviceContract, APortOpensByAnySpellingOfItsComName) {
  const struct {
    const char* name;
    bool opens;
  } cases[] = {{"COM7", true}, {"com7", true}, {"cOm7", true}, {"7", true},
               {"COM07", false}, {"07", false}, {"COM70", false}, {"XCOM7", false}, {"COM 7", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool opened = true;
    try {
      device().open(c.name);
    } catch (const EComPort& error) {
      opened = false;
      EXPECT_EQ(error.linuxError(), ENOENT);
    }
    EXPECT_EQ(opened, c.opens);
    // A refused spelling sent nothing, so the same harness serves the next one.
    if (!opened) continue;
    device().applyLineSettings(115200);
    EXPECT_EQ(device().write("A", 1000ms), 1u);
    EXPECT_TRUE(harness->runUntil([&] { return harness->farReceived().size() == 1; }, 500));
    device().close();
    // The far side adds up what it receives, so on the old harness a second accepted spelling
    // would bring the total to 2 and miss the size of 1 awaited above.
    harness = makeHarness(GetParam());  // a fresh far side for the next spelling
  }
}

TEST_P(SerialDeviceContract, OperationsOnAClosedDeviceRaise) {
  struct Operation {
    const char* name;
    std::function<void(SerialDevice&)> run;
  };
  const std::vector<Operation> operations = {
      {"write", [](SerialDevice& d) { d.write("x", 100ms); }},
      {"bytesWaiting", [](SerialDevice& d) { d.bytesWaiting(); }},
      {"read", [](SerialDevice& d) { d.read(10); }},
  };
  // The pass without an open has to come first: both passes share one device, and once it has been
  // opened the "before any open" case can no longer be tested.
  for (bool openedBefore : {false, true}) {
    if (openedBefore) {
      openLine();
      device().close();
    }
    for (const auto& operation : operations) {
      SCOPED_TRACE(std::string(operation.name) + (openedBefore ? " after a close" : " before any open"));
      try {
        operation.run(device());
        ADD_FAILURE() << "no error";
      } catch (const EComPort& error) {
        // Both states must give the same error, EBADF, which tells a closed device from a missing
        // port (ENOENT) and from a line that hung up (EIO).
        EXPECT_EQ(error.linuxError(), EBADF);
      }
    }
  }
}

TEST_P(SerialDeviceContract, WrittenBytesReachTheFarSideUnchanged) {
  openLine();
  for (const auto& payload : payloads()) {
    SCOPED_TRACE(payload.name);
    // What earlier payloads delivered is still in farReceived, so each round expects that plus its
    // own bytes.
    Bytes before = harness->farReceived();
    // The time allowed grows with the payload: 1.1 s for one byte, 301 s for three thousand. The
    // write must still report the full count.
    EXPECT_EQ(device().write(payload.bytes, 1000ms + 100ms * payload.bytes.size()), payload.bytes.size());
    Bytes expected = before + payload.bytes;
    // Waiting for at least the expected size lets surplus bytes end the wait as well; the exact
    // comparison below then catches them.
    EXPECT_TRUE(harness->runUntil([&] { return harness->farReceived().size() >= expected.size(); }, 500));
    EXPECT_EQ(harness->farReceived(), expected);
  }
}

TEST_P(SerialDeviceContract, ReceivedBytesAreReadUnchanged) {
  openLine();
  watchAndCollect();
  Bytes expected;
  for (const auto& payload : payloads()) {
    SCOPED_TRACE(payload.name);
    harness->farSends(payload.bytes);
    // collected is never cleared between payloads, so the expected bytes grow along with it: 1,
    // then 5, then 261, then 3261.
    expected += payload.bytes;
    EXPECT_TRUE(harness->runUntil([&] { return collected.size() >= expected.size(); }, 500));
    EXPECT_EQ(collected, expected);
  }
  EXPECT_EQ(harness->farReceived(), "") << "the line echoed what it received";
  for (std::size_t count : counts) EXPECT_GT(count, 0u);
}

TEST_P(SerialDeviceContract, ArrivalsWhileBusyComeAsOneNotification) {
  openLine();
  watchAndCollect();
  harness->farSends("ab");
  harness->farSends(Bytes("\0", 1));
  harness->farSends("c");
  // Four is the sum of the three sends: 2 + 1 + 1, the NUL included.
  harness->letArrive(4);
  EXPECT_TRUE(harness->runUntil([&] { return notifications > 0; }, 500));
  // The loop runs on after the first notification so that a second one, if the device sent it,
  // would be counted.
  harness->runFor(20);
  EXPECT_EQ(notifications, 1);
  // An assertion that stops the test, because counts[0] below would be out of range on an empty
  // vector.
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0], 4u);
  EXPECT_EQ(collected, Bytes("ab\0c", 4));
}

TEST_P(SerialDeviceContract, ReadTakesOnlyWhatWasAskedFromTheFront) {
  openLine();
  harness->farSends("0123456789");
  harness->letArrive(10);
  // Without watching, reading must not wait either.
  EXPECT_TRUE(harness->runUntil([&] { return device().bytesWaiting() == 10; }, 500));
  // Four of the ten bytes leave six. Asking for 100 then returns those six, and asking again on
  // the emptied line returns nothing instead of waiting or raising.
  EXPECT_EQ(device().read(4), "0123");
  EXPECT_EQ(device().bytesWaiting(), 6u);
  EXPECT_EQ(device().read(100), "456789");
  EXPECT_EQ(device().read(100), "");
  EXPECT_EQ(device().read(0), "");
}

TEST_P(SerialDeviceContract, EverySpeedSetReachesTheLine) {
  openLine();
  // The list starts at the speed openLine already set, moves both down and up, and returns to
  // 115200 at the end, so setting the same speed and going back to an earlier one are covered too.
  for (int speed : {115200, 57600, 38400, 230400, 9600, 115200}) {
    device().applyLineSettings(speed);
    EXPECT_EQ(harness->farSeesSpeed(), speed);
  }
}

TEST_P(SerialDeviceContract, StopWatchingEndsNotificationsAndDiscardsInput) {
  openLine();
  watchAndCollect();
  harness->farSends("xyz");
  harness->letArrive(3);
  // The three bytes have arrived but no notification has been delivered yet. Stopping must cancel
  // that pending notification as well as drop the bytes.
  device().stopWatching();
  EXPECT_EQ(device().bytesWaiting(), 0u);
  harness->farSends("q");
  harness->runFor(30);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(collected, "");
}

TEST_P(SerialDeviceContract, StopWatchingOrClosingFromInsideANotificationIsSafe) {
  for (bool closeToo : {false, true}) {
    SCOPED_TRACE(closeToo ? "close" : "stop watching");
    openLine();
    // The count is left over from the previous pass, and the wait below would end at once if it
    // were not zero.
    notifications = 0;
    // The callback leaves its byte unread, so input is still waiting when it returns. Only the
    // stop, not an emptied line, can keep a second notification away.
    device().watch([&] {
      ++notifications;
      device().stopWatching();
      if (closeToo) device().close();
    });
    harness->farSends("1");
    EXPECT_TRUE(harness->runUntil([&] { return notifications > 0; }, 500));
    // Sent only when the device is still open, to show that new input does not revive a watch that
    // was stopped.
    if (!closeToo) harness->farSends("2");
    harness->runFor(30);
    EXPECT_EQ(notifications, 1);
    device().close();
  }
}

TEST_P(SerialDeviceContract, FarSideHangingUpEndsTheNotifications) {
  openLine();
  std::vector<int> errors;
  // A holder that ignores the error and keeps watching: the device must still go quiet.
  device().watch([&] {
    // Counted before the calls that may raise, so notifications that end in an error are included
    // in the limit checked below.
    ++notifications;
    try {
      std::size_t waiting = device().bytesWaiting();
      device().read(waiting);
    } catch (const EComPort& error) {
      errors.push_back(error.linuxError());
    }
  });
  harness->farHangsUp();
  EXPECT_TRUE(harness->runUntil([&] { return !errors.empty(); }, 500));
  EXPECT_EQ(errors.front(), EIO);
  harness->runFor(50);
  // The count is taken after 50 ms and compared 100 ms later. A line that has hung up can go on
  // looking readable, and a device that kept reporting it would push the count up without end.
  int settled = notifications;
  harness->runFor(100);
  EXPECT_EQ(notifications, settled);
  EXPECT_LE(settled, 2);
  EXPECT_FALSE(harness->deviceWatching());
  EXPECT_THROW(device().bytesWaiting(), EDeviceGone);
  EXPECT_THROW(device().write("x", 20ms), EDeviceGone);
  device().close();
}

struct Departure {
  const char* name;
  // A pointer to a harness method, so one test body can run either kind of departure.
  void (SerialHarness::*leave)();
  bool nameStaysUsable;  // a hang-up leaves the node; a pulled adapter takes its name along
};

const Departure kDepartures[] = {
    {"far side hangs up", &SerialHarness::farHangsUp, true},
    {"adapter pulled out", &SerialHarness::unplug, false},
};

// Found without any read or write: only the presence watch is on.
TEST_P(SerialDeviceContract, ADeviceThatLeavesIsAnnouncedOnceWithinASecond) {
  for (const Departure& departure : kDepartures) {
    SCOPED_TRACE(departure.name);
    // The previous departure took its line away, so each round needs a harness of its own.
    harness = makeHarness(GetParam());
    openLine();
    std::vector<std::string> announced;
    device().watchPresence([&](const EDeviceGone& gone) {
      announced.push_back(gone.what());
      EXPECT_FALSE(gone.devicePath().empty());
      EXPECT_TRUE(gone.linuxError() == EIO || gone.linuxError() == ENODEV) << gone.linuxError();
      EXPECT_EQ(gone.windowsError(), 1167);
    });
    ((*harness).*departure.leave)();
    EXPECT_TRUE(harness->runUntil([&] { return !announced.empty(); }, 1000 + 100));  // a second, and the loop's slack
    // Runs for more than another second, so that a presence check which repeated its news would be
    // seen announcing twice.
    harness->runFor(1100);
    EXPECT_EQ(announced.size(), 1u);

    struct Operation {
      const char* name;
      std::function<void()> run;
    };
    const Operation operations[] = {
        {"write", [&] { device().write("V", 100ms); }},
        {"count", [&] { device().bytesWaiting(); }},
        {"read", [&] { device().read(1); }},
        {"speed", [&] { device().applyLineSettings(57600); }},
    };
    // Once the device has left, changing the speed must raise EDeviceGone just as reading,
    // counting and writing do.
    for (const Operation& operation : operations) {
      SCOPED_TRACE(operation.name);
      EXPECT_THROW(operation.run(), EDeviceGone);
    }
    device().close();
    if (departure.nameStaysUsable) continue;
    try {
      device().open(harness->portName());
      ADD_FAILURE() << "a pulled-out adapter opened";
    } catch (const EComPort& error) {
      // The harness supplies the expected error because it may differ between device kinds; the
      // Windows code must be the one that same error maps to.
      EXPECT_EQ(error.linuxError(), harness->unpluggedOpenError());
      EXPECT_EQ(error.windowsError(), windowsErrorCode(harness->unpluggedOpenError()));
    }
  }
}

TEST_P(SerialDeviceContract, TheSameAdapterPluggedBackInWorksUnderItsNameWithoutStaleNews) {
  openLine();
  // One counter serves both openings, so it has to stay at 1 from the unplugging to the end of the
  // test.
  int announced = 0;
  device().watchPresence([&](const EDeviceGone&) { ++announced; });
  harness->unplug();
  // Stops the test if the departure is not announced, since the steps below reopen the line on the
  // assumption that it was.
  ASSERT_TRUE(harness->runUntil([&] { return announced == 1; }, 1100));
  device().close();
  harness->plugBackIn();

  openLine();
  // The presence watch is set again because the close ended the first one.
  device().watchPresence([&](const EDeviceGone&) { ++announced; });
  watchAndCollect();
  EXPECT_EQ(device().write("V", 1000ms), 1u);
  EXPECT_TRUE(harness->runUntil([&] { return harness->farReceived() == "V"; }, 500));
  harness->farSends("ok");
  EXPECT_TRUE(harness->runUntil([&] { return collected == "ok"; }, 500));
  // Longer than a second, so late news of the first departure would have time to arrive and raise
  // the count to 2.
  harness->runFor(1100);
  EXPECT_EQ(announced, 1);
  device().close();
}

TEST_P(SerialDeviceContract, APresentOrClosedDeviceIsNeverAnnouncedGone) {
  openLine();
  int announced = 0;
  device().watchPresence([&](const EDeviceGone&) { ++announced; });
  harness->runFor(1100);  // past a presence check
  EXPECT_EQ(device().write("A", 1000ms), 1u);
  EXPECT_EQ(announced, 0);

  // After a close nothing more is said, even when the device then leaves.
  device().close();
  harness->unplug();
  harness->runFor(1100);
  EXPECT_EQ(announced, 0);
}

// Runs the whole contract for each entry of kDeviceKinds. The names from kindName become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, SerialDeviceContract,
                         ::testing::ValuesIn(kDeviceKinds),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace lumtor::doubles
