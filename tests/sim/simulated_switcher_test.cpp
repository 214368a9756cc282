/*
 * Sends commands through the program's own port object over a fake serial line and checks which
 * answers of the switcher come back, and when. The fixture opens the port and gathers arriving
 * bytes in one buffer, and the tests move time forward by advancing the rig's loop. A reply gets
 * through only if the host's speed matches the switcher's both when the command is sent and when
 * the reply falls due, so the order of speed changes, sends and advances matters in each test.
 */
#include "testing/simulated_switcher.h"

#include <gtest/gtest.h>

#include "core/serial/switcher_line.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

// The program's own port object opened on the fake line, with the switcher behind it.
class SimulatedSwitcherTest : public ::testing::Test {
 protected:
  // The rig is started before `port()` is used, since that goes through `rig.app`. A failed ASSERT
  // here makes GoogleTest skip the test body, so no test runs on a closed port.
  void SetUp() override {
    rig.start();
    port().Port = "COM5";
    port().OpenPort();
    ASSERT_TRUE(port().Connected());
    // The switcher is on trial here: what it answers is collected as it arrives.
    port().OnRxChar = [this](std::size_t count) { received_ += port().ReadBytes(count); };
  }
  ComPort& port() { return rig.app->port(); }
  // Never emptied between steps, so each expectation covers everything received since SetUp.
  const Bytes& rx() { return received_; }
  Bytes received_;
  // A speed without a case of its own goes in as a custom one; 230400 takes that path in the
  // identify cases.
  void setSpeed(int bitsPerSecond) {
    switch (bitsPerSecond) {
      case 38400: SetStandardBaud(port(), BaudRate::br38400); break;
      case 57600: SetStandardBaud(port(), BaudRate::br57600); break;
      case 115200: SetStandardBaud(port(), BaudRate::br115200); break;
      default: SetCustomBaud(port(), bitsPerSecond); break;
    }
  }

  // Declared before `sw`, which is built from its serial line and loop. Members are destroyed in
  // reverse order, so the switcher goes before the rig it refers to.
  TestRig rig;
  SimulatedSwitcher sw{rig.serial, rig.loop};
};

struct IdentifyCase {
  int storedIndex;
  int hostSpeed;
  bool answers;
};

// The fixture is already a GoogleTest test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class IdentifyAtSpeedTest : public SimulatedSwitcherTest, public ::testing::WithParamInterface<IdentifyCase> {};

TEST_P(IdentifyAtSpeedTest, BannerArrivesOnlyAtTheSwitchersSpeed) {
  sw.model.setSerialSpeedIndex(GetParam().storedIndex);
  setSpeed(GetParam().hostSpeed);
  port().SendBytes("V");
  rig.loop.advance(10);
  EXPECT_EQ(rx(), GetParam().answers ? sim::kDefaultBanner : Bytes{});
}

// Index 0 stands for 57600, 1 for 115200, 2 for 38400 and 3 for 230400, so the silent cases are
// those where the host uses the speed of another index.
INSTANTIATE_TEST_SUITE_P(Speeds, IdentifyAtSpeedTest,
                         ::testing::Values(IdentifyCase{1, 115200, true}, IdentifyCase{1, 57600, false},
                                           IdentifyCase{0, 57600, true}, IdentifyCase{0, 115200, false},
                                           IdentifyCase{2, 38400, true}, IdentifyCase{3, 230400, true},
                                           IdentifyCase{3, 38400, false}));

TEST_F(SimulatedSwitcherTest, LateReplyArrivesAfterItsDelay) {
  setSpeed(115200);
  sw.model.replyDelayMs = 1500;
  port().SendBytes("V");
  rig.loop.advance(1499);
  EXPECT_EQ(rx(), "");
  rig.loop.advance(1);
  EXPECT_EQ(rx(), sim::kDefaultBanner);
}

// The command is understood at 115200, but the reply falls due at 1500 ms, when the host has been
// at 57600 since 1000 ms. The speed that counts is the one at delivery.
TEST_F(SimulatedSwitcherTest, LateReplyIsLostWhenTheHostChangedSpeedMeanwhile) {
  setSpeed(115200);
  sw.model.replyDelayMs = 1500;
  port().SendBytes("V");
  rig.loop.advance(1000);
  setSpeed(57600);
  rig.loop.advance(1000);
  EXPECT_EQ(rx(), "");
}

// The write stores speed index 0, so the "V" that follows at 115200 goes unheard. At 57600 the
// three queries return 0, 0 and 1, the values just written.
TEST_F(SimulatedSwitcherTest, WriteMovesTheSwitcherToItsNewSpeed) {
  setSpeed(115200);
  port().SendBytes("XYZB0D0E1F\x1B\x1B");
  port().SendBytes("V");
  rig.loop.advance(10);
  EXPECT_EQ(rx(), "");
  setSpeed(57600);
  port().SendBytes("XYZVF");
  port().SendBytes("XYZCF");
  port().SendBytes("XYZSF");
  rig.loop.advance(10);
  EXPECT_EQ(rx(), "001");
}

// Keys arrive after 1 ms despite the 1000 ms reply delay. "B" is typed while the speeds differ and
// is lost for good, not kept until they match again.
TEST_F(SimulatedSwitcherTest, TypedKeysAndDisplayEchoTravelTheLine) {
  setSpeed(115200);
  sw.model.setOnline(5, true);
  sw.model.replyDelayMs = 1000;  // holds answers back, not keys
  sw.typeKeys(5, "A");
  rig.loop.advance(1);
  EXPECT_EQ(rx(), "05A");
  setSpeed(57600);
  sw.typeKeys(5, "B");
  rig.loop.advance(1);
  EXPECT_EQ(rx(), "05A");
  setSpeed(115200);
  // Checked without advancing the loop: the delay does not hold back the display either.
  port().SendBytes("D05A" + Bytes(10, 'a'));
  EXPECT_EQ(sw.model.display(5).text, "A");
}

TEST_F(SimulatedSwitcherTest, NothingReachesAClosedPort) {
  setSpeed(115200);
  sw.model.replyDelayMs = 100;
  port().SendBytes("V");
  port().ClosePort();
  rig.loop.advance(200);
  EXPECT_EQ(rx(), "");
}

}  // namespace
}  // namespace lumtor::doubles
