// A real RS-485 line against test mode: noise behind the answers, a switcher that is late or
// falls silent and comes back, the older format's answer. Polling never stops without the log
// saying why.
#include <ostream>
#include <string>
#include <vector>

#include "core/device/test_mode.h"
#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

using namespace std::string_literals;

constexpr int kReplyMs = TestMode::kReplyTimeMs;
constexpr int kTickMs = 50;

struct Poll {
  std::int64_t timeMs;
  int terminal;
};

// Test mode running against the simulated switcher, every poll it reads noted with its time.
class OnTheLine : public WithSwitcher {
 protected:
  void SetUp() override {
    WithSwitcher::SetUp();
    switcher->model.setAllOnline(true);
    switcher->model.onCommand = [this](const sim::ReadCommand& command) {
      if (command.text[0] == 'T') polls.push_back({rig.loop.nowMs(), std::stoi(command.text.substr(1))});
    };
  }

  // Polls go round the terminals in order and none waits longer than the reply time for the next.
  void expectPollingRoundFrom(std::size_t first, std::int64_t untilMs) {
    ASSERT_LT(first, polls.size());
    for (std::size_t i = first + 1; i < polls.size(); ++i) {
      EXPECT_EQ(polls[i].terminal, (polls[i - 1].terminal + 1) % 11) << "poll " << i;
      EXPECT_LE(polls[i].timeMs - polls[i - 1].timeMs, kReplyMs) << "poll " << i;
    }
    EXPECT_LE(untilMs - polls.back().timeMs, kReplyMs);
  }
  std::vector<Bytes> statuses() const {
    std::vector<Bytes> cells;
    for (int terminal = 0; terminal <= 10; ++terminal) cells.push_back(form().sgMonitor.cell(1, monitorRowOf(terminal)));
    return cells;
  }
  std::string stampAt(std::int64_t ms) const {
    return "10:" + zeroPadded(ms / 60000, 2) + ":" + zeroPadded(ms / 1000 % 60, 2) + ":" + zeroPadded(ms % 1000, 3);
  }

  std::vector<Poll> polls;
};

const std::vector<Bytes> kAllOn(11, "ON");

struct NoiseCase {
  const char* name;
  Bytes noise;
  int afterEvery;  // put on the line behind every this many answers
};
void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }

const NoiseCase kNoises[] = {
    {"LoneEscAfterAnAnswer", kEscape, 5},
    {"LoneNulAfterAnAnswer", "\x00"s, 5},
    {"LoneFFAfterAnAnswer", "\xff", 5},
    {"EscAndNulAfterAnAnswer", kEscape + "\x00"s, 5},
    {"EscAndAByteThatIsNoDigit", kEscape + "x", 5},
    {"StatusOfAForeignAddress", kEscape + "42\x01", 3},
    {"LoneEscAfterEveryOtherAnswer", kEscape, 2},
    {"NulAfterEveryAnswer", "\x00"s, 1},
    {"EscFlood", Bytes(64, '\x1b'), 4},
    {"NulFlood", Bytes(64, '\x00'), 4},
    {"FFFlood", Bytes(64, '\xff'), 4},
};

class Noise : public OnTheLine, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(Noise, NeverStopsThePollingNorPassesForTheOlderFormat) {
  switcher->model.injected = GetParam().noise;
  switcher->model.injectEvery = GetParam().afterEvery;
  start();
  form().mmLog.setText("log");
  rig.loop.advance(20000);

  EXPECT_TRUE(rig.ticking("tmPrograma"));
  EXPECT_FALSE(form().btnIniciaModoTeste.enabled());
  EXPECT_EQ(form().mmLog.text(), "log");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  // Every terminal is still polled in turn, never more than the reply time after the last...
  expectPollingRoundFrom(0, rig.loop.nowMs());
  ASSERT_GT(polls.size(), 20000u / kReplyMs);
  // ...and the noise costs at most the answer it hid: a round later every terminal shows again.
  EXPECT_EQ(statuses(), kAllOn);
}

INSTANTIATE_TEST_SUITE_P(TestMode, Noise, ::testing::ValuesIn(kNoises),
                         [](const auto& info) { return std::string(info.param.name); });

// How fast polls follow each other: one tick after the answer is read, or the reply time when
// no answer comes.
struct PaceCase {
  const char* name;
  int replyDelayMs;
  bool silent;
  std::int64_t pollEveryMs;
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

const PaceCase kPaces[] = {
    {"PromptSwitcherAtTheTick", 0, false, kTickMs},
    {"LateSwitcherAtTheTickAfterItsAnswer", 120, false, 150},
    {"SwitcherJustWithinTheReplyTime", kReplyMs - 70, false, kReplyMs - 50},
    {"SilentSwitcherAtTheReplyTime", 0, true, kReplyMs},
};

class PollPace : public OnTheLine, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PollPace, IsSetByTheAnswersOrTheReplyTime) {
  switcher->model.replyDelayMs = GetParam().replyDelayMs;
  switcher->model.silent = GetParam().silent;
  start();
  rig.loop.advance(5000);
  ASSERT_GT(polls.size(), 12u);
  EXPECT_EQ(polls[0].timeMs, kTickMs);
  for (std::size_t i = 1; i < polls.size(); ++i) {
    EXPECT_EQ(polls[i].timeMs - polls[i - 1].timeMs, GetParam().pollEveryMs) << "poll " << i;
    EXPECT_EQ(polls[i].terminal, static_cast<int>(i % 11));
  }
}

INSTANTIATE_TEST_SUITE_P(TestMode, PollPace, ::testing::ValuesIn(kPaces),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer later than the reply time still counts: it shows, and the round goes on.
TEST_F(OnTheLine, AnAnswerLaterThanTheReplyTimeStillShows) {
  switcher->model.replyDelayMs = 2 * kReplyMs;
  switcher->model.setOnline(4, false);
  start();
  rig.loop.advance(10000);
  std::vector<Bytes> expected = kAllOn;
  expected[4] = "OFF";
  EXPECT_EQ(statuses(), expected);
  expectPollingRoundFrom(0, rig.loop.nowMs());
  EXPECT_EQ(form().mmLog.text(), "");
}

// The switcher falls silent for ten seconds and answers again.
TEST_F(OnTheLine, ASilentSwitcherIsSaidOnceItsCellsEmptiedAndItsReturnSaid) {
  start();
  rig.loop.advance(2000);
  ASSERT_EQ(statuses(), kAllOn);
  form().sgMonitor.userSelect(1, monitorRowOf(6));
  const std::size_t pollsBefore = polls.size();

  switcher->model.silent = true;
  const std::int64_t lastAnswerRead = rig.loop.nowMs() + kTickMs;  // the answer to the last poll
  rig.loop.advance(TestMode::kSilenceMs);
  EXPECT_EQ(statuses(), kAllOn) << "not silent yet";
  EXPECT_EQ(form().mmLog.text(), "");
  rig.loop.advance(kTickMs);
  const Bytes silentLine = stampAt(lastAnswerRead + TestMode::kSilenceMs) +
                           " - A comutadora não responde: verifique se está ligada, o cabo até o adaptador e a "
                           "velocidade da porta. Os terminais continuam sendo consultados."_cp;
  EXPECT_EQ(form().mmLog.lines(), std::vector<Bytes>{silentLine});
  expectGrid(form().sgMonitor, {});
  EXPECT_EQ(form().lbTERM.caption(), "06");

  rig.loop.advance(10000 - TestMode::kSilenceMs - kTickMs);
  EXPECT_EQ(form().mmLog.lines(), std::vector<Bytes>{silentLine}) << "said once";
  expectGrid(form().sgMonitor, {});
  EXPECT_TRUE(rig.ticking("tmPrograma"));
  EXPECT_FALSE(form().btnIniciaModoTeste.enabled());
  // Polled all along at the reply time, round after round.
  expectPollingRoundFrom(pollsBefore, rig.loop.nowMs());
  EXPECT_GE(polls.size() - pollsBefore, 10000u / kReplyMs);

  switcher->model.silent = false;
  const std::int64_t silentUntil = rig.loop.nowMs();
  rig.loop.advance(kReplyMs + kTickMs);
  ASSERT_EQ(form().mmLog.lines().size(), 2u);
  EXPECT_EQ(form().mmLog.lines()[1].substr(12), " - A comutadora voltou a responder.");
  EXPECT_LE(rig.loop.nowMs() - silentUntil, kReplyMs + kTickMs);
  rig.loop.advance(2000);
  EXPECT_EQ(statuses(), kAllOn);
  EXPECT_EQ(form().mmLog.lines().size(), 2u);
  expectPollingRoundFrom(pollsBefore, rig.loop.nowMs());
}

TEST_F(OnTheLine, NoSwitcherAtAllIsSaidTheSilenceTimeAfterTheStart) {
  switcher->model.silent = true;
  start();
  rig.loop.advance(TestMode::kSilenceMs - 1);
  EXPECT_EQ(form().mmLog.text(), "");
  rig.loop.advance(1);
  ASSERT_EQ(form().mmLog.lines().size(), 1u);
  EXPECT_TRUE(form().mmLog.lines()[0].starts_with(stampAt(TestMode::kSilenceMs) + " - A comutadora não responde"_cp));
  EXPECT_EQ(polls.size(), static_cast<std::size_t>(TestMode::kSilenceMs / kReplyMs));
}

// A switcher whose status answers are all unreadable still gets polled at once after each.
TEST_F(OnTheLine, AnswersWithUnreadableAddressesKeepThePollingAtTheTick) {
  switcher->model.noise = true;
  start();
  rig.loop.advance(3000);
  expectPollingRoundFrom(0, rig.loop.nowMs());
  EXPECT_TRUE(rig.ticking("tmPrograma"));
}

// The older format's answer to a poll still stops test mode, also after noise.
struct OlderCase {
  const char* name;
  Bytes noise;
};
void PrintTo(const OlderCase& c, std::ostream* os) { *os << c.name; }

const OlderCase kOlder[] = {{"OnAQuietLine", ""}, {"AfterALoneEsc", kEscape}, {"AfterNul", "\x00"s}};

class OlderFormat : public OnTheLine, public ::testing::WithParamInterface<OlderCase> {};

TEST_P(OlderFormat, AnswerStopsTestModeWithItsMessage) {
  start();
  rig.loop.advance(1000);
  if (!GetParam().noise.empty()) {
    rig.serial.arrive(GetParam().noise);
    rig.loop.advance(500);
  }
  ASSERT_TRUE(rig.ticking("tmPrograma"));
  switcher->model.setEscIndex(1);
  rig.loop.advance(1000);
  EXPECT_FALSE(rig.ticking("tmPrograma"));
  EXPECT_EQ(form().mmLog.text(), "Versão ESC 2.0\r\nConfigure para Versão ESC 3.0"_cp);
  EXPECT_TRUE(form().btnIniciaModoTeste.enabled());
  expectGrid(form().sgMonitor, {});
}

INSTANTIATE_TEST_SUITE_P(TestMode, OlderFormat, ::testing::ValuesIn(kOlder),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumtor
