// The bus statistics fed as test mode feeds them, on a clock the tests move: what a technician
// reads per terminal and for the line after a scripted session.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/diagnostics/bus_statistics.h"

namespace lumtor {

// Feeds scripted events to the statistics and compares the figures with values worked out by hand.
// A test lists steps with their times, Session::play moves the clock to each one and passes it on,
// and the getters are then read at the clock's last position. Some tests move the clock on by hand
// to see figures that grow without events. This printer makes a failed timeline comparison
// readable; it stands outside the unnamed namespace, beside StateSince, so that the test library
// finds it.
void PrintTo(const StateSince& change, std::ostream* out) {
  // Indexed by the number of the state, so the texts must keep the order of the enumerators, and a
  // new state needs a text here.
  const char* names[] = {"unknown", "on line", "off line"};
  *out << names[static_cast<int>(change.state)] << " at " << change.atMs;
}

namespace {

using State = TerminalState;

// One thing test mode tells, at a time on the session's clock.
struct Step {
  std::int64_t atMs;
  enum What { Start, Stop, Poll, On, Off, Key, Junk } what;
  int value = 0;  // the terminal, or the bytes thrown away
};

// The clock given to the statistics reads this object's own now through this, so a Session must
// not be copied or moved: the copy's statistics would still read the first object's time.
class Session {
 public:
  BusStatistics statistics{[this] { return now; }};
  std::int64_t now = 0;

  // Sets the clock before each call, so the statistics see the event at its own time. Steps are
  // played in list order without sorting, and now stays at the last step, so a later play or a
  // direct change of now continues the same session.
  void play(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      now = step.atMs;
      switch (step.what) {
        case Step::Start: statistics.testModeStarted(); break;
        case Step::Stop: statistics.testModeStopped(); break;
        case Step::Poll: statistics.pollSent(step.value); break;
        case Step::On: statistics.statusRead(step.value, true); break;
        case Step::Off: statistics.statusRead(step.value, false); break;
        case Step::Key: statistics.keyRead(step.value); break;
        case Step::Junk: statistics.bytesThrownAway(static_cast<std::size_t>(step.value)); break;
      }
    }
  }
};

// A healthy round as test mode makes it: from `fromMs`, a poll each tick of 50 ms, each answered
// `replyMs` later and read at the next tick, which sends the next poll. `off` terminals answer
// "OFF". The next round's poll of 00 ends it.
std::vector<Step> round(std::int64_t fromMs, const std::vector<int>& off = {}) {
  // Terminal n is polled at fromMs + 50n and answers at fromMs + 50(n + 1). For round(50),
  // terminal 4 is polled at 250 and answers at 300, and terminal 10 answers at 600, the moment a
  // following round may start. Each answer is put before the next poll of the same time; the other
  // way round that poll would count as sent without an answer.
  std::vector<Step> steps;
  std::int64_t at = fromMs;
  for (int terminal = 0; terminal <= 10; ++terminal) {
    steps.push_back({at, Step::Poll, terminal});
    at += 50;
    bool isOff = std::find(off.begin(), off.end(), terminal) != off.end();
    steps.push_back({at, isOff ? Step::Off : Step::On, terminal});
  }
  return steps;
}

// Appends without sorting, so the caller keeps the times rising. A bare braced list can't be an
// operand of +, which is why the tests spell out the vector type.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BusStatistics, ASessionOfExactlyOneRound) {
  Session session;
  session.play(std::vector<Step>{{0, Step::Start}} + round(50, {3}) +
               std::vector<Step>{{600, Step::Poll, 0}, {620, Step::Stop}});
  const BusStatistics& s = session.statistics;

  Durations rounds = s.rounds();
  // A round runs from one poll of 00 to the next: 600 - 50 = 550.
  EXPECT_EQ(rounds.count, 1u);
  EXPECT_EQ(rounds.lastMs, 550);
  EXPECT_EQ(rounds.medianMs, 550);
  EXPECT_EQ(rounds.longestMs, 550);
  Durations replies = s.replies();
  EXPECT_EQ(replies.count, 11u);
  EXPECT_EQ(replies.medianMs, 50);
  EXPECT_EQ(replies.longestMs, 50);
  // The poll that began the second round was never answered: the stop came first.
  EXPECT_EQ(s.unansweredPolls(), 0);
  EXPECT_EQ(s.testModeMs(), 620);
  // The poll at 600 that closes the round counts for terminal 00 too, so the loop below starts at
  // 1.
  EXPECT_EQ(s.terminal(0).polls, 2);
  for (int terminal = 1; terminal <= 10; ++terminal) {
    const TerminalFigures& t = s.terminal(terminal);
    EXPECT_EQ(t.polls, 1) << terminal;
    EXPECT_EQ(t.onAnswers, terminal == 3 ? 0 : 1) << terminal;
    EXPECT_EQ(t.offAnswers, terminal == 3 ? 1 : 0) << terminal;
    EXPECT_EQ(t.availability(), terminal == 3 ? 0.0 : 1.0) << terminal;
    EXPECT_EQ(t.state, State::Unknown) << "after the stop, " << terminal;
  }
  // An OFF answer doesn't count as seeing the terminal.
  EXPECT_EQ(s.terminal(3).lastSeenMs, std::nullopt);
  EXPECT_EQ(s.terminal(4).lastSeenMs, 300);
  // On line at its answer, unknown again at the stop.
  EXPECT_EQ(s.timeline(4), (std::vector<StateSince>{{300, State::OnLine}, {620, State::Unknown}}));
  EXPECT_EQ(s.timeline(3), (std::vector<StateSince>{{250, State::OffLine}, {620, State::Unknown}}));
}

TEST(BusStatistics, NoRoundIsCountedUntilTheNextPollOfTerminal00) {
  Session session;
  // Stopped after the answer of 10, before the next poll of 00.
  session.play(std::vector<Step>{{0, Step::Start}} + round(50) + std::vector<Step>{{600, Step::Stop}});
  // All eleven terminals answered, yet the round has no end without another poll of 00; the
  // replies count all the same.
  EXPECT_EQ(session.statistics.rounds().count, 0u);
  EXPECT_EQ(session.statistics.replies().count, 11u);
}

// In each case the polls stop following one another after 04, so the round begun at 50 must be
// dropped, not measured up to some later poll.
TEST(BusStatistics, ARoundBrokenByARewindOrARestartIsNotCounted) {
  const struct {
    const char* name;
    std::vector<Step> between;  // after the polls 00 to 04 and their answers
  } cases[] = {
      {"rewind to 00", {{300, Step::Poll, 0}}},
      {"restart", {{300, Step::Stop}, {400, Step::Start}, {450, Step::Poll, 0}}},
      {"a terminal skipped", {{300, Step::Poll, 6}}},
  };
  for (const auto& c : cases) {
    Session session;
    std::vector<Step> steps{{0, Step::Start}};
    for (int terminal = 0; terminal <= 4; ++terminal) {
      steps.push_back({50 + 50 * terminal, Step::Poll, terminal});
      steps.push_back({100 + 50 * terminal, Step::On, terminal});
    }
    session.play(steps + c.between);
    // Time passing alone must not complete the broken round either.
    session.now += 1000;
    EXPECT_EQ(session.statistics.rounds().count, 0u) << c.name;
  }
}

TEST(BusStatistics, ATerminalThatDropsTwice) {
  Session session;
  session.play(std::vector<Step>{{0, Step::Start}} + round(50) + round(600, {5}) + round(1150) + round(1700, {5}) +
               round(2250, {5}) + std::vector<Step>{{2800, Step::Poll, 0}, {2850, Step::Stop}});
  const BusStatistics& s = session.statistics;
  // Terminal 5 answers 300 ms after the start of a round: on at 350, off at 900, on at 1450, off
  // at 2000 and off again at 2550. The last answer adds neither a drop nor a timeline entry.
  const TerminalFigures& t5 = s.terminal(5);
  EXPECT_EQ(t5.polls, 5);
  EXPECT_EQ(t5.onAnswers, 2);
  EXPECT_EQ(t5.offAnswers, 3);
  EXPECT_EQ(t5.drops, 2);  // two falls; staying off is no new drop
  // Two ON answers out of five, 2 / 5 = 0.4.
  EXPECT_DOUBLE_EQ(*t5.availability(), 0.4);
  EXPECT_EQ(t5.lastSeenMs, 1150 + 300);  // its answer in the third round
  EXPECT_EQ(s.timeline(5), (std::vector<StateSince>{{350, State::OnLine},
                                                    {900, State::OffLine},
                                                    {1450, State::OnLine},
                                                    {2000, State::OffLine},
                                                    {2850, State::Unknown}}));
  EXPECT_EQ(s.terminal(4).drops, 0);
  EXPECT_EQ(s.terminal(4).availability(), 1.0);
  // Repeated ON answers add nothing: one entry for the first answer and one for the stop.
  EXPECT_EQ(s.timeline(4).size(), 2u);
  // The poll of 00 at 2800 closes the fifth round, begun at 2250.
  EXPECT_EQ(s.rounds().count, 5u);
  EXPECT_EQ(s.rounds().longestMs, 550);
}

TEST(BusStatistics, ADropIsCountedAlsoAcrossARestartOfTestMode) {
  Session session;
  session.play({{0, Step::Start}, {50, Step::Poll, 2}, {100, Step::On, 2}, {200, Step::Stop},
                {1000, Step::Start}, {1050, Step::Poll, 2}, {1100, Step::Off, 2}});
  // The stop makes the state unknown at 200, so a drop is judged against the last answer, ON at
  // 100, and not against the state just before the OFF.
  EXPECT_EQ(session.statistics.terminal(2).drops, 1);
  EXPECT_EQ(session.statistics.timeline(2), (std::vector<StateSince>{{100, State::OnLine},
                                                                      {200, State::Unknown},
                                                                      {1100, State::OffLine}}));
  // The pause from 200 to 1000 is left out; the second stretch is still running and counts up to
  // the clock at 1100.
  EXPECT_EQ(session.statistics.testModeMs(), 200 + 100);
}

TEST(BusStatistics, ASwitcherThatGoesSilentAndComesBack) {
  Session session;
  BusStatistics& s = session.statistics;
  session.play(std::vector<Step>{{0, Step::Start}} + round(50) +
               std::vector<Step>{{600, Step::Poll, 0}, {650, Step::On, 0}, {650, Step::Poll, 1}});

  // Nothing answers the poll of 01: quiet, but not yet silent.
  const struct {
    std::int64_t atMs;
    std::optional<std::int64_t> silence;
  } quiet[] = {{700, std::nullopt},
               {650 + BusStatistics::kSilenceMs - 1, std::nullopt},
               {650 + BusStatistics::kSilenceMs, BusStatistics::kSilenceMs},
               {5650, 5000}};
  // Only the clock moves here, so silence must be worked out when asked, not when an event
  // arrives. It counts from the last answer at 650, and kSilenceMs itself already counts as
  // silent.
  for (const auto& q : quiet) {
    session.now = q.atMs;
    EXPECT_EQ(s.silenceMs(), q.silence) << "at " << q.atMs;
    EXPECT_EQ(s.waitingPoll(), 1);
  }
  // The silence still going on is included: 5650 - 650 = 5000.
  EXPECT_EQ(s.longestSilenceMs(), 5000);

  // It answers again: the silence is over, and its length stays as the longest.
  session.play({{6000, Step::On, 1}, {6000, Step::Poll, 2}, {6050, Step::On, 2}});
  EXPECT_EQ(s.silenceMs(), std::nullopt);
  // Ended by the answer at 6000: 6000 - 650 = 5350, which is also the reply time of that poll.
  EXPECT_EQ(s.longestSilenceMs(), 5350);
  EXPECT_EQ(s.replies().longestMs, 5350);
  EXPECT_EQ(s.replies().lastMs, 50);
  // One slow reply among fourteen leaves the median at 50, while the longest shows it.
  EXPECT_EQ(s.replies().medianMs, 50);
  EXPECT_EQ(s.terminal(1).lastSeenMs, 6000);
}

TEST(BusStatistics, PollsThatGoOutBeforeTheirAnswerAreCountedUnanswered) {
  Session session;
  session.play({{0, Step::Start}, {50, Step::Poll, 0}, {400, Step::Poll, 1}, {750, Step::Poll, 2}, {800, Step::On, 2}});
  // A poll counts as unanswered once the next one goes out: 00 at 400 and 01 at 750. Neither gives
  // a reply time, so only 800 - 750 = 50 is measured.
  EXPECT_EQ(session.statistics.unansweredPolls(), 2);
  EXPECT_EQ(session.statistics.replies().count, 1u);
  EXPECT_EQ(session.statistics.replies().lastMs, 50);
}

TEST(BusStatistics, SilenceBeforeTheFirstAnswerCountsFromTheStartAndEndsWithTheStop) {
  Session session;
  BusStatistics& s = session.statistics;
  session.play({{0, Step::Start}, {50, Step::Poll, 0}});
  session.now = 3500;
  // With no answer yet, silence is measured from the start at 0, not from the first poll at 50.
  EXPECT_EQ(s.silenceMs(), 3500);
  session.play({{4000, Step::Stop}});
  EXPECT_EQ(s.silenceMs(), std::nullopt);
  session.now = 9000;
  // The stop at 4000 fixes the length, so the clock at 9000 adds nothing to it or to the test mode
  // time.
  EXPECT_EQ(s.longestSilenceMs(), 4000);
  EXPECT_EQ(s.testModeMs(), 4000);
}

TEST(BusStatistics, NoiseBytesBetweenEventsAreCountedAndChangeNothingElse) {
  Session session;
  std::vector<Step> steps{{0, Step::Start}, {50, Step::Poll, 0}, {100, Step::Junk, 3}, {100, Step::On, 0},
                          {100, Step::Poll, 1}, {150, Step::Junk, 1}, {150, Step::Junk, 4}, {150, Step::Off, 1}};
  session.play(steps);
  const BusStatistics& s = session.statistics;
  // 3 + 1 + 4 bytes, added up over separate events, two of them at the same time.
  EXPECT_EQ(s.thrownAwayBytes(), 8u);
  EXPECT_EQ(s.replies().count, 2u);
  EXPECT_EQ(s.terminal(0).onAnswers, 1);
  EXPECT_EQ(s.terminal(1).offAnswers, 1);
}

TEST(BusStatistics, AKeyOnATerminalThatIsOffLine) {
  Session session;
  // The keys come after the OFF answer, so a change of state caused by them would show as a second
  // timeline entry.
  session.play({{0, Step::Start}, {50, Step::Poll, 7}, {100, Step::Off, 7}, {300, Step::Key, 7}, {320, Step::Key, 7}});
  const TerminalFigures& t = session.statistics.terminal(7);
  // The keys are counted and show the terminal is there; its state is what its poll said.
  EXPECT_EQ(t.keys, 2);
  EXPECT_EQ(t.lastSeenMs, 320);
  EXPECT_EQ(t.state, State::OffLine);
  EXPECT_EQ(t.availability(), 0.0);
  EXPECT_EQ(session.statistics.timeline(7), (std::vector<StateSince>{{100, State::OffLine}}));
}

TEST(BusStatistics, AddressesWithoutARowCountOnlyForTheLine) {
  Session session;
  session.play({{0, Step::Start}, {50, Step::Poll, 0}, {90, Step::On, 42}, {120, Step::Key, 99}});
  const BusStatistics& s = session.statistics;
  // Any status answers the poll, as it lets test mode send the next one.
  EXPECT_EQ(s.replies().count, 1u);
  // The status of 42 ends the wait for the poll of 00: 90 - 50 = 40. No terminal is credited with
  // it, not even 00, and the key of 99 leaves the rows alone too.
  EXPECT_EQ(s.replies().lastMs, 40);
  for (int terminal = 0; terminal <= 10; ++terminal) {
    EXPECT_EQ(s.terminal(terminal).onAnswers + s.terminal(terminal).keys, 0) << terminal;
  }
}

TEST(BusStatistics, ClearForgetsAllAndARunningTestModeCountsOnFromThere) {
  Session session;
  BusStatistics& s = session.statistics;
  session.play(std::vector<Step>{{0, Step::Start}, {10, Step::Junk, 5}} + round(50, {2}));
  session.now = 700;
  s.clear();
  EXPECT_EQ(s.thrownAwayBytes(), 0u);
  EXPECT_EQ(s.rounds().count, 0u);
  EXPECT_EQ(s.replies().count, 0u);
  EXPECT_EQ(s.terminal(2).offAnswers, 0);
  EXPECT_TRUE(s.timeline(2).empty());
  // Test mode is still running, so the clear at 700 becomes its new start, and at 1000 it has run
  // for 300.
  EXPECT_EQ(s.firstStartMs(), 700);
  session.now = 1000;
  EXPECT_EQ(s.testModeMs(), 300);
}

TEST(BusStatistics, MedianOfAnEvenNumberOfDurationsIsTheMeanOfTheMiddleTwo) {
  Session session;
  session.play({{0, Step::Start},      {0, Step::Poll, 0},   {40, Step::On, 0},    {40, Step::Poll, 1},
                {140, Step::On, 1},    {140, Step::Poll, 2}, {200, Step::On, 2},   {200, Step::Poll, 3},
                {500, Step::On, 3}});
  Durations replies = session.statistics.replies();
  EXPECT_EQ(replies.count, 4u);
  // The replies took 40, 100, 60 and 300; sorted, the middle two are 60 and 100, so the median is
  // 80. Taking them in order of arrival would give the same pair, but the longest and the last are
  // both 300.
  EXPECT_EQ(replies.medianMs, (60 + 100) / 2);
  EXPECT_EQ(replies.longestMs, 300);
  EXPECT_EQ(replies.lastMs, 300);
}

}  // namespace
}  // namespace lumtor
