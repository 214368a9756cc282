// The port object over each serial device: open and close events, receive notifications, and
// what happens after an error while a notification is handled.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/serial/com_port.h"
#include "serial_harness.h"

namespace lumtor::doubles {
namespace {

// Each test gets a new harness and a closed port on its device. The handlers write into one list,
// so a test can check the order of events as well as their number.
class ComPortOnDevice : public ::testing::TestWithParam<DeviceKind> {
 protected:
  void SetUp() override {
    harness = makeHarness(GetParam());
    port = std::make_unique<ComPort>(harness->device());
    port->Port = harness->portName();
    port->OnAfterOpen = [this] { events.push_back("AfterOpen"); };
    port->OnBeforeClose = [this] { events.push_back("BeforeClose"); };
    port->OnDeviceGone = [this](const EDeviceGone& gone) { events.push_back("DeviceGone " + gone.devicePath()); };
    port->OnRxChar = [this](std::size_t count) {
      events.push_back("RxChar " + std::to_string(count));
      received += port->ReadBytes(count);
      // The event and its bytes are recorded before the throw, so a failing notification still
      // counts in rxCount and received. The flag is cleared first, so setting it once makes one
      // failure.
      if (failNextNotification) {
        failNextNotification = false;
        throw std::runtime_error("handler failed");
      }
    };
  }
  // Closing here lets BeforeClose run while events still exists: members are destroyed in reverse
  // order, so events goes before port. Tests that have already closed the port rely on a second
  // close doing nothing.
  void TearDown() override { port->ClosePort(); }

  int rxCount() const {
    int n = 0;
    for (const auto& event : events) n += event.rfind("RxChar", 0) == 0;
    return n;
  }

  // Declared before port, so the port is destroyed while the harness that supplies its device is
  // still alive.
  std::unique_ptr<SerialHarness> harness;
  std::unique_ptr<ComPort> port;
  std::vector<std::string> events;
  Bytes received;
  bool failNextNotification = false;
};

TEST_P(ComPortOnDevice, OpenAndCloseFireTheirEventsOnceEach) {
  port->OpenPort();
  port->OpenPort();
  EXPECT_TRUE(port->Connected());
  port->ClosePort();
  port->ClosePort();
  EXPECT_FALSE(port->Connected());
  EXPECT_EQ(events, (std::vector<std::string>{"AfterOpen", "BeforeClose"}));
}

TEST_P(ComPortOnDevice, MissingPortLeavesThePortClosedWithoutEvents) {
  port->Port = harness->missingPortName();
  EXPECT_THROW(port->OpenPort(), EComPort);
  EXPECT_FALSE(port->Connected());
  EXPECT_TRUE(events.empty());
  EXPECT_THROW(port->SendBytes("V"), EComPort);
}

TEST_P(ComPortOnDevice, ReceivedBytesComeWithTheirCountIncludingNul) {
  port->OpenPort();
  harness->farSends(Bytes("V\0\r", 3));
  // The expected list has a single RxChar 3, so all three bytes must be there before the loop
  // runs; arriving apart they could give RxChar 1 and RxChar 2.
  harness->letArrive(3);
  EXPECT_TRUE(harness->runUntil([&] { return received.size() == 3; }, 500));
  EXPECT_EQ(received, Bytes("V\0\r", 3));
  EXPECT_EQ(events, (std::vector<std::string>{"AfterOpen", "RxChar 3"}));
}

TEST_P(ComPortOnDevice, SpeedChangesOnAnOpenPortReachTheLineAtOnce) {
  port->setBaudRate(BaudRate::br38400);
  port->OpenPort();
  EXPECT_EQ(harness->farSeesSpeed(), 38400);
  port->setCustomBaudRate(230400);
  port->setBaudRate(BaudRate::brCustom);
  EXPECT_EQ(harness->farSeesSpeed(), 230400);
  port->setBaudRate(BaudRate::br57600);
  EXPECT_EQ(harness->farSeesSpeed(), 57600);
}

TEST_P(ComPortOnDevice, AfterAnErrorInTheReceiveHandlerThisOpeningAnnouncesNothingMore) {
  port->OpenPort();
  failNextNotification = true;
  harness->farSends("A");
  EXPECT_TRUE(harness->runUntil([&] { return rxCount() == 1; }, 500));
  harness->farSends("B");
  harness->runFor(50);
  EXPECT_EQ(rxCount(), 1);
  EXPECT_EQ(received, "A");
  EXPECT_TRUE(port->Connected());
  // The error ends the watching but not the opening: the port still counts as connected, and B,
  // sent after the failure, is not announced.
  EXPECT_FALSE(harness->deviceWatching());

  // Reopening brings the notifications back.
  port->ClosePort();
  port->OpenPort();
  harness->farSends("C");
  EXPECT_TRUE(harness->runUntil([&] { return rxCount() == 2; }, 500));
  // B came while nothing was watched, and it must not turn up after the reopening either.
  EXPECT_EQ(received, "AC");
}

// The port announces the loss once and stays open and silent: closing is the holder's decision.
TEST_P(ComPortOnDevice, FarSideHangingUpIsAnnouncedOnceAsTheDeviceGone) {
  port->OpenPort();
  harness->farHangsUp();
  // The two events are AfterOpen and DeviceGone. A repeated announcement in the next 50 ms would
  // break the count of three after the close.
  EXPECT_TRUE(harness->runUntil([&] { return events.size() == 2; }, 500));
  harness->runFor(50);
  EXPECT_EQ(rxCount(), 0);
  EXPECT_TRUE(port->Connected());
  EXPECT_FALSE(harness->deviceWatching());
  EXPECT_THROW(port->SendBytes("V"), EDeviceGone);
  port->ClosePort();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "AfterOpen");
  EXPECT_EQ(events[1].rfind("DeviceGone /", 0), 0u) << events[1];
  EXPECT_EQ(events[2], "BeforeClose");
}

// A handler that already killed this opening's notifications must not hide the loss.
TEST_P(ComPortOnDevice, TheLossIsAnnouncedAlsoAfterAnErrorInTheReceiveHandler) {
  port->OpenPort();
  failNextNotification = true;
  harness->farSends("A");
  ASSERT_TRUE(harness->runUntil([&] { return rxCount() == 1; }, 500));
  harness->farHangsUp();
  // The three events are AfterOpen, RxChar 1 and DeviceGone. Receive watching is already off, so
  // the wait leaves time for the presence watch, which may take up to a second.
  EXPECT_TRUE(harness->runUntil([&] { return events.size() == 3; }, 1100));
  EXPECT_EQ(events.back().rfind("DeviceGone", 0), 0u) << events.back();
}

INSTANTIATE_TEST_SUITE_P(Devices, ComPortOnDevice,
                         ::testing::Values(DeviceKind::Fake, DeviceKind::PseudoTerminal),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace lumtor::doubles
