/*
 * Checks the event machinery on virtual time: when a busy line rests, when timers fire, and how an
 * error that escapes a handler is turned into a report. Timers register with a VirtualEventLoop,
 * whose clock moves only as far as advance() takes it, so the expected times are exact. A handler
 * wrapped in Dispatcher::run may throw without stopping the loop, and errorReportText decides how
 * the reported text ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/events/busy_line.h"
#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "testing/recording_platform.h"
#include "testing/virtual_event_loop.h"

namespace lumtor::doubles {
namespace {

// When a watched line rests before it is looked at again (rest 50 ms).
struct BusyCase {
  // Also becomes the test's name suffix, so it may hold only characters that GoogleTest accepts
  // there: no spaces or punctuation.
  const char* name;
  std::vector<std::int64_t> handledAt;  // ms
  std::vector<bool> rests;               // after each
};
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

// A piece rests when it comes at most 100 ms, twice the rest, after the one before. From 0 to 100
// the gap is 100 and the line rests; from 100 to 201 it is 101 and the line is quiet again. The
// first piece has nothing before it and does not rest.
const BusyCase kBusyCases[] = {
    {"AFirstPieceIsFollowedAtOnce", {1000}, {false}},
    {"TheSecondPieceSoonAfterRests", {1000, 1001}, {false, true}},
    {"AStreamRestsEachTimeItsRestAndHandlerAreOver", {0, 1, 52, 104, 160, 201}, {false, true, true, true, true, true}},
    {"AfterAQuietSpellTheNextPieceIsTakenAtOnce", {0, 1, 52, 153, 154}, {false, true, true, false, true}},
    {"TwiceTheRestApartIsStillBusy", {0, 100, 201}, {false, true, false}},
};

class BusyLineTest : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyLineTest, RestsOnlyWhileTheLineStreams) {
  // One object serves the whole row, because each answer depends on the time handled before it.
  BusyLine line(50);
  std::vector<bool> rests;
  for (std::int64_t at : GetParam().handledAt) rests.push_back(line.handledAt(at));
  EXPECT_EQ(rests, GetParam().rests);
}

INSTANTIATE_TEST_SUITE_P(EventLoop, BusyLineTest, ::testing::ValuesIn(kBusyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes just sent: their answer is no part of the stream before it and is taken at once.
TEST(BusyLineTest, AnAnswerDueAfterAWriteIsTakenAtOnceInTheMiddleOfAStream) {
  BusyLine line(50);
  EXPECT_FALSE(line.handledAt(0));
  EXPECT_TRUE(line.handledAt(1));
  // Without this the piece at 2 would rest, being 1 ms after the last. Afterwards the line behaves
  // as new: 2 is a first piece and 3 rests again.
  line.forget();
  EXPECT_FALSE(line.handledAt(2));
  EXPECT_TRUE(line.handledAt(3));
}

TEST(VirtualEventLoopTest, FiresDueTimersInDeadlineOrderIncludingOnesEnabledByAHandler) {
  VirtualEventLoop loop;
  Timer slow("slow", loop, 300), fast("fast", loop, 100), late("late", loop, 50);
  std::vector<std::string> fired;
  slow.onTimer = [&] {
    // Timers are periodic; disabling itself in its handler makes this one fire once within the
    // 1000 ms.
    slow.setEnabled(false);
    fired.push_back("slow@" + std::to_string(loop.nowMs()));
  };
  fast.onTimer = [&] {
    fast.setEnabled(false);
    fired.push_back("fast@" + std::to_string(loop.nowMs()));
    late.setEnabled(true);  // due at 150, before slow
  };
  late.onTimer = [&] {
    late.setEnabled(false);
    fired.push_back("late@" + std::to_string(loop.nowMs()));
  };
  slow.setEnabled(true);
  fast.setEnabled(true);
  // The next deadline has to be looked up again after each handler: late does not exist as a
  // deadline until fast runs at 100, and then 100 + 50 comes before slow's 300.
  loop.advance(1000);
  EXPECT_EQ(fired, (std::vector<std::string>{"fast@100", "late@150", "slow@300"}));
  EXPECT_EQ(loop.nowMs(), 1000);
}

TEST(VirtualEventLoopTest, ATimerTicksPeriodicallyUntilDisabledAndANewIntervalRestartsTheCount) {
  VirtualEventLoop loop;
  Timer timer("t", loop, 100);
  std::vector<std::int64_t> at;
  timer.onTimer = [&] { at.push_back(loop.nowMs()); };
  timer.setEnabled(true);
  loop.advance(250);
  // The 50 ms already counted since the tick at 200 are dropped, so the next tick is at 250 + 1000
  // = 1250, not at 1200. Advancing exactly to 1250 includes that tick.
  timer.setInterval(1000);  // fresh count from 250
  loop.advance(1000);
  timer.setEnabled(false);
  loop.advance(5000);
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 200, 1250}));
  // A disabled timer has no deadline, which is told as -1.
  EXPECT_EQ(loop.deadlineOf(timer), -1);
}

TEST(VirtualEventLoopTest, SameIntervalOrEnabledStateDoesNotRestartTheCount) {
  VirtualEventLoop loop;
  Timer timer("t", loop, 100);
  int ticks = 0;
  timer.onTimer = [&] { ++ticks; };
  timer.setEnabled(true);
  // 60 + 40 reaches the first deadline exactly. If either repeated setting restarted the count,
  // the tick would move to 160 and ticks would stay 0.
  loop.advance(60);
  timer.setEnabled(true);
  timer.setInterval(100);
  loop.advance(40);
  EXPECT_EQ(ticks, 1);
}

TEST(DispatcherTest, AnEscapedErrorBecomesTheErrorReportAndLaterEventsStillRun) {
  VirtualEventLoop loop;
  RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  Timer timer("t", loop, 10);
  int ticks = 0;
  timer.onTimer = [&] {
    // run() keeps the error away from the loop. The first tick at 10 throws after counting itself;
    // the second at 20 shows that the timer went on.
    dispatcher.run([&] {
      ++ticks;
      if (ticks == 1) throw std::runtime_error("Unable to open com port (win error code: 2)");
    });
  };
  timer.setEnabled(true);
  loop.advance(20);
  ASSERT_EQ(dialogs.errorReports.size(), 1u);
  EXPECT_EQ(dialogs.errorReports[0], "Unable to open com port (win error code: 2)");
  EXPECT_EQ(ticks, 2);
}

TEST(ErrorReportTextTest, AFullStopEndsTheTextUnlessItEndsInAMarkThatSortsBeforeIt) {
  // Only the last character decides. The quote and the closing bracket have lower codes than the
  // full stop, so nothing is added; 0xE7 counts as higher, which holds only if the byte is
  // compared as unsigned. Empty text stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"Unable to write to /ro/Lumtor.ini", "Unable to write to /ro/Lumtor.ini."},
      {"Failed to set data for 'ComDB'", "Failed to set data for 'ComDB'"},
      {"Unable to open com port (win error code: 2)", "Unable to open com port (win error code: 2)"},
      {"Done.", "Done."},
      {"Erro\xE7", "Erro\xE7."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(errorReportText(message), shown) << message;
}

TEST(TimeOfDayTest, VirtualClockGivesTheTimeOfDayFromItsStart) {
  VirtualEventLoop loop;
  loop.setStartOfDay({23, 59, 59, 999});
  // One millisecond reaches midnight and the second goes past it, so every field wraps and one
  // millisecond remains.
  loop.advance(2);
  TimeOfDay t = loop.timeOfDay();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.millisecond, 1);
}

}  // namespace
}  // namespace lumtor::doubles
