// A switcher commissioned without the window, on virtual time against the simulated switcher:
// each goal's verdict and figures, and the same bytes on the line as the window's automatic chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/commissioning/commissioning_run.h"
#include "testing/case_names.h"
#include "testing/fake_session_files.h"
#include "testing/recording_platform.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

// What the switcher heard, with the time since the start and the line's speed; `rewrite` may
// change a command on its way, as a switcher that keeps something else than it was told.
class HeardLine : public FakeSerialDevice::FarSide {
 public:
  // Two entries are equal when time, bytes and speed all agree, which lets SameChain compare two
  // whole runs with one ==.
  struct Heard {
    std::int64_t atMs;
    Bytes bytes;
    int bitsPerSecond;
    bool operator==(const Heard&) const = default;
  };
  // switcher_ is built first and this object attaches last, so what the program sends arrives here
  // and reaches the model through received().
  HeardLine(FakeSerialDevice& line, VirtualEventLoop& loop) : loop_(loop), switcher_(line, loop) { line.attach(this); }
  void received(const Bytes& bytes, int bitsPerSecond) override {
    heard.push_back({loop_.nowMs() - startMs, bytes, bitsPerSecond});
    // The log above keeps the bytes as sent; the model gets the rewritten ones, so a test can set
    // what was told against what was kept.
    switcher_.received(rewrite ? rewrite(bytes) : bytes, bitsPerSecond);
  }
  sim::SwitcherModel& model() { return switcher_.model; }

  std::vector<Heard> heard;
  std::int64_t startMs = 0;
  std::function<Bytes(const Bytes&)> rewrite;

 private:
  VirtualEventLoop& loop_;
  SimulatedSwitcher switcher_;
};

RunPlan planFor(RunGoal goal) {
  RunPlan plan;
  plan.goal = goal;
  plan.port = "COM3";
  return plan;
}

// Holds one run and the doubles it works on. The usual order is to set up the model or the port,
// then call run() and finish(). run_ is declared after the doubles, so it is destroyed before
// them. ended is not reset, which allows one run per test.
class Commissioning : public ::testing::Test {
 protected:
  Commissioning() { ports.entries = {{"/dev/ttyUSB0", "COM3", true, true, "FTDI", "FT232R", "A10K3Z", "0403:6001", "usb-FTDI_A10K3Z"}}; }

  // onDone is set before start(), so an end that comes inside start() is counted too. The two null
  // arguments leave out the record and the progress listener; tests that need one build the run
  // themselves.
  CommissioningRun& run(RunPlan plan) {
    plan.port = "COM3";
    run_ = std::make_unique<CommissioningRun>(plan, serial, loop, ports, nullptr, nullptr);
    run_->onDone = [this] { ++ended; };
    line.startMs = loop.nowMs();
    run_->start();
    return *run_;
  }
  // Advances the whole span even when the run ends early, so a second call of onDone within it
  // would make the count 2 and fail here.
  const RunOutcome& finish(std::int64_t withinMs = 120000) {
    loop.advance(withinMs);
    EXPECT_EQ(ended, 1);
    return run_->outcome();
  }

  VirtualEventLoop loop;
  FakeSerialDevice serial{loop};
  HeardLine line{serial, loop};
  FakePortSource ports;
  std::unique_ptr<CommissioningRun> run_;
  int ended = 0;
};

// `switcher` changes the model before the run starts. A null `reason` marks a case that passes: no
// reasons and the known banner are expected.
struct FindCase {
  const char* what;
  std::function<void(sim::SwitcherModel&)> switcher;
  RunExit exit;
  std::optional<int> speedFound;
  std::int64_t endsAtMs;  // when the verdict is in, after the start
  const char* reason;
};

class FindTest : public Commissioning, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, EndsWithTheWindowsTimings) {
  const FindCase& c = GetParam();
  c.switcher(line.model());
  run(planFor(RunGoal::Find));
  // Brackets the end to the millisecond: for 1151 the run must still be going after 1150 ms and be
  // over after 1152.
  loop.advance(c.endsAtMs - 1);
  EXPECT_EQ(ended, 0) << c.what;
  const RunOutcome& outcome = finish(2);
  EXPECT_EQ(outcome.exit, c.exit) << c.what;
  EXPECT_EQ(outcome.speedFound, c.speedFound) << c.what;
  if (c.reason) {
    ASSERT_EQ(outcome.reasons.size(), 1u) << c.what;
    EXPECT_EQ(outcome.reasons[0], c.reason) << c.what;
  } else {
    EXPECT_TRUE(outcome.reasons.empty()) << c.what;
    EXPECT_EQ(outcome.banner, "Comutadora Morvane CM-485 v3.0");
  }
  EXPECT_FALSE(serial.isOpen()) << c.what;
  EXPECT_EQ(outcome.entry.usbIds, "0403:6001");
}

// A reply delay of 1500 ms outlasts the wait of the first pass, so 57600 is found in the second.
// The modem case ends at 1151, as early as a switcher found at 115200: an answer of the wrong kind
// ends the search without trying the other speeds, while silence takes all three passes.
INSTANTIATE_TEST_SUITE_P(
    Goals, FindTest,
    ::testing::Values(
        FindCase{"at 115200", [](sim::SwitcherModel&) {}, RunExit::Passed, 115200, 1151, nullptr},
        FindCase{"at 230400 in pass one", [](sim::SwitcherModel& m) { m.setSerialSpeedIndex(3); }, RunExit::Passed,
                 230400, 7151, nullptr},
        FindCase{"late: at 57600 in pass two", [](sim::SwitcherModel& m) { m.setSerialSpeedIndex(0); m.replyDelayMs = 1500; },
                 RunExit::Passed, 57600, 14151, nullptr},
        FindCase{"nothing answers", [](sim::SwitcherModel& m) { m.silent = true; }, RunExit::NoSwitcher, std::nullopt,
                 45151, "no switcher answered at any of the four speeds in three passes"},
        FindCase{"a modem answers", [](sim::SwitcherModel& m) { m.setBanner("Modem OK\r\n"); }, RunExit::NoSwitcher,
                 std::nullopt, 1151, "something answered at 115200 bit/s, but not a switcher"}),
    NameFromWhat());

TEST_F(Commissioning, APortThatCannotBeOpenedIsToldWithTheWindowsReason) {
  serial.openError = EBUSY;
  run(planFor(RunGoal::Commission));
  // The failure is told without any search: 10 ms are enough and the switcher heard nothing. The
  // reason is compared by its start; the text after the blank line is left open.
  const RunOutcome& outcome = finish(10);
  EXPECT_EQ(outcome.exit, RunExit::PortNotOpened);
  ASSERT_EQ(outcome.reasons.size(), 1u);
  EXPECT_EQ(outcome.reasons[0].rfind("Falha ao abrir a porta COM3\n\n", 0), 0u) << outcome.reasons[0];
  EXPECT_TRUE(line.heard.empty());
}

TEST_F(Commissioning, ReadReportsTheThreeSettings) {
  // Index 0 reads back as 177 kbps and ESC index 1 as V2.0, neither of them what a write sends by
  // default, so the summary must come from the model. The baud stays at 115200.
  line.model().setRs485Index(0);
  line.model().setEscIndex(1);
  run(planFor(RunGoal::Read));
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::Passed);
  ASSERT_TRUE(outcome.readBack);
  EXPECT_EQ((*outcome.readBack).summary(), "115200, 177 kbps, ESC - V2.0");
  EXPECT_FALSE(outcome.written);
}

TEST_F(Commissioning, WriteSendsTheGivenValueAndTheDefaultsForTheRestThenFindsAndChecksThem) {
  RunPlan plan = planFor(RunGoal::Write);
  // One value is given, as an index: 3 is 230400. The two left unset are written as 345 kbps and
  // ESC V3.0. The switcher then moves to 230400, so the run has to search again before it can read
  // back.
  plan.values[0] = 3;  // 230400
  run(plan);
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::Passed) << (outcome.reasons.empty() ? "" : outcome.reasons[0]);
  ASSERT_TRUE(outcome.written && outcome.readBack);
  EXPECT_EQ(outcome.written->summary(), "230400, 345 kbps, ESC - V3.0");
  EXPECT_EQ(outcome.readBack->summary(), "230400, 345 kbps, ESC - V3.0");
  EXPECT_EQ(outcome.speedFound, 115200) << "where it was found, before the write moved it";
  EXPECT_EQ(line.model().bitsPerSecond(), 230400);
}

TEST_F(Commissioning, ASwitcherThatKeepsSomethingElseThanWrittenFailsTheCheck) {
  line.rewrite = [](const Bytes& bytes) {
    Bytes changed = bytes;
    // Turns "D1E" into "D0E" on its way, so the model stores RS-485 index 0, 177 kbps, while the
    // run counts index 1, 345 kbps, as written. Other commands pass unchanged.
    if (std::size_t at = changed.find("D1E"); at != Bytes::npos) changed[at + 1] = '0';
    return changed;
  };
  run(planFor(RunGoal::Write));
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::CheckFailed);
  EXPECT_EQ(outcome.reasons, std::vector<std::string>{"the RS-485 speed read back is 177 kbps, not the 345 kbps written"});
}

TEST_F(Commissioning, TestModeCountsEachTerminalAndJudgesTheExpectedOnesAndTheDrops) {
  line.model().setAllOnline(false);
  line.model().setOnline(1, true);
  line.model().setOnline(3, true);
  RunPlan plan = planFor(RunGoal::Test);
  plan.testSeconds = 20;
  plan.expected = {1, 2, 3};
  plan.maxDrops = 1;
  run(plan);
  // Terminal 03 comes and goes twice while test mode runs.
  for (std::int64_t at : {4000, 6000, 8000, 10000}) {
    loop.advanceTo(line.startMs + at);
    // Off at 4000 and 8000, on again at 6000 and 10000: two drops against a limit of 1. Terminal
    // 02 stays off throughout and fails for another reason; terminal 01 stays on and gives none.
    line.model().setOnline(3, at == 6000 || at == 10000);
  }
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::CheckFailed);
  EXPECT_EQ(outcome.reasons, (std::vector<std::string>{"terminal 02 was never on line", "terminal 03 dropped 2 times (at most 1)"}));
  EXPECT_EQ(outcome.testModeMs, 20000);
  EXPECT_GT(run_->statistics().terminal(1).onAnswers, 10);
  EXPECT_EQ(run_->statistics().terminal(3).drops, 2);
  EXPECT_FALSE(serial.isOpen());
}

TEST_F(Commissioning, CommissionWritesChecksAndTestsWithOneVerdict) {
  for (int terminal : {1, 2, 3}) line.model().setOnline(terminal, true);
  RunPlan plan = planFor(RunGoal::Commission);
  plan.testSeconds = 5;
  plan.expected = {1, 2, 3};
  run(plan);
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::Passed) << (outcome.reasons.empty() ? "" : outcome.reasons[0]);
  // The switcher is found twice because a write may change its speed: the search before it tells
  // where to write, the one after it where to read back. The order of the steps is compared as
  // well as their text.
  EXPECT_EQ(outcome.steps, (std::vector<std::string>{"opened COM3", "found at 115200 bit/s",
                                                     "written 115200, 345 kbps, ESC - V3.0", "found at 115200 bit/s",
                                                     "read back 115200, 345 kbps, ESC - V3.0", "test mode started",
                                                     "test mode stopped after 5 s", "closed COM3"}));
}

TEST_F(Commissioning, ASwitcherInTheOlderFormatFailsTestMode) {
  line.model().setEscIndex(1);
  RunPlan plan = planFor(RunGoal::Test);
  run(plan);
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::CheckFailed);
  EXPECT_EQ(outcome.reasons, std::vector<std::string>{"the switcher answers in the ESC 2.0 format; write ESC 3.0 (--esc 3.0)"});
}

struct InterruptCase {
  const char* what;
  std::int64_t atMs;
  const char* reason;
};

class Interruption : public Commissioning, public ::testing::WithParamInterface<InterruptCase> {};

// Found at 1150, written at 2150, found again at 4150, read back at 5150, then test mode.
TEST_P(Interruption, EndsAtOnceWithThePortClosedAndSaysWhereItStood) {
  RunPlan plan = planFor(RunGoal::Commission);
  plan.testSeconds = 60;
  run(plan);
  loop.advance(GetParam().atMs);
  // Taken before the call, so bytes sent by interrupt() itself would count as well as those of a
  // timer left running in the minute after.
  const std::size_t heardBefore = line.heard.size();
  run_->interrupt();
  // The loop has not moved since interrupt(), so onDone must have been called from inside it.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(run_->outcome().exit, RunExit::Interrupted);
  EXPECT_EQ(run_->outcome().reasons, std::vector<std::string>{GetParam().reason});
  EXPECT_EQ(run_->outcome().steps.back(), "closed COM3");
  EXPECT_FALSE(serial.isOpen());
  loop.advance(60000);
  EXPECT_EQ(line.heard.size(), heardBefore);
}

// Each moment lies inside one stage: 500 before the find at 1150, 2500 between the write and the
// second find at 4150, 4500 before the read-back ends at 5150, 7000 after it.
INSTANTIATE_TEST_SUITE_P(
    Commissioning, Interruption,
    ::testing::Values(InterruptCase{"searching", 500, "interrupted while searching"},
                      InterruptCase{"after the write", 2500, "interrupted while searching again after the write"},
                      InterruptCase{"reading back", 4500, "interrupted while reading the settings back"},
                      InterruptCase{"testing", 7000, "interrupted in test mode"}),
    NameFromWhat());

TEST(RunExits, TheWorstOfSeveralPortsDecides) {
  // Together the pairs fix one ranking, from best to worst: passed, check failed, no switcher,
  // port not opened, interrupted. The worse one stands second in the first two pairs and first in
  // the next two, so both argument orders are tried.
  EXPECT_EQ(worstOf(RunExit::Passed, RunExit::CheckFailed), RunExit::CheckFailed);
  EXPECT_EQ(worstOf(RunExit::CheckFailed, RunExit::NoSwitcher), RunExit::NoSwitcher);
  EXPECT_EQ(worstOf(RunExit::PortNotOpened, RunExit::NoSwitcher), RunExit::PortNotOpened);
  EXPECT_EQ(worstOf(RunExit::Interrupted, RunExit::PortNotOpened), RunExit::Interrupted);
  EXPECT_EQ(worstOf(RunExit::Passed, RunExit::Passed), RunExit::Passed);
}

// The window's "Iniciar" with "AutoGravar" and "AutoModoTeste" on, and `commission`, put the
// same bytes on the line at the same times and speeds, up to test mode's polls.
TEST(SameChain, CommissionAndTheWindowsAutomaticChainAreTheSameOnTheLine) {
  TestRig rig;
  HeardLine windowLine(rig.serial, rig.loop);
  rig.restartWithSettings("AutoGravar=1\r\nAutoModoTeste=1\r\n");
  rig.app->form().edPorta.setText("COM3");
  // Set after the program's start-up and right before the click, so both logs count from the
  // moment the search is asked for.
  windowLine.startMs = rig.loop.nowMs();
  rig.app->form().btnIniciar.userClick();
  rig.loop.advance(15000);

  VirtualEventLoop loop;
  FakeSerialDevice serial{loop};
  HeardLine commandLine(serial, loop);
  FakePortSource ports;
  RunPlan plan = planFor(RunGoal::Commission);
  // Outlasts the 15 s watched, so the end of test mode does not cut this log short.
  plan.testSeconds = 60;
  CommissioningRun run(plan, serial, loop, ports, nullptr, nullptr);
  commandLine.startMs = loop.nowMs();
  run.start();
  loop.advance(15000);

  // Guards the comparison: two empty logs would be equal too.
  ASSERT_GT(windowLine.heard.size(), 20u);
  EXPECT_EQ(commandLine.heard, windowLine.heard);
}

}  // namespace
}  // namespace lumtor::doubles

namespace lumtor::doubles {
namespace {

// A built-in UART runs no 230400 bit/s: the search goes on at the speeds it can run, says so
// once, and finds a switcher that answers only in the second pass.
class RefusingPort : public Commissioning, public RunProgress {
 protected:
  void progress(const std::string&, const std::string&) override {}
  // The run gets this fixture as its listener, and what it reports lands in told with the port in
  // front.
  void failedQuietly(const std::string& port, const std::string& text) override { told.push_back(port + ": " + text); }
  std::vector<std::string> told;
};

TEST_F(RefusingPort, IsSearchedAtEverySpeedItCanRun) {
  serial.refusedSpeeds = {230400};
  line.model().setSerialSpeedIndex(0);  // 57600, answering too late for the first pass
  line.model().replyDelayMs = 1500;
  RunPlan plan = planFor(RunGoal::Find);
  run_ = std::make_unique<CommissioningRun>(plan, serial, loop, ports, nullptr, this);
  run_->onDone = [this] { ++ended; };
  run_->start();
  const RunOutcome& outcome = finish();
  EXPECT_EQ(outcome.exit, RunExit::Passed) << (outcome.reasons.empty() ? "" : outcome.reasons[0]);
  EXPECT_EQ(outcome.speedFound, 57600);
  EXPECT_EQ(outcome.speedsSkipped, std::vector<int>{230400});
  ASSERT_EQ(told.size(), 1u) << "said once, not at every pass";
  EXPECT_NE(told[0].find("COM3: the port cannot run 230400 bit/s"), std::string::npos) << told[0];
  for (const HeardLine::Heard& heard : line.heard) EXPECT_NE(heard.bitsPerSecond, 230400);
}

}  // namespace
}  // namespace lumtor::doubles

namespace lumtor::doubles {
namespace {

// The report of a run with a record says when it was made, by the record's clock, as the
// window's does.
TEST_F(Commissioning, TheReportOfARunWithARecordSaysWhenItWasMade) {
  FakeSessionFiles records{loop};
  run_ = std::make_unique<CommissioningRun>(planFor(RunGoal::Find), serial, loop, ports, &records, nullptr);
  run_->onDone = [this] { ++ended; };
  run_->start();
  finish();
  const InstallationReport report = run_->report({});
  const auto when = std::find_if(report.facts.begin(), report.facts.end(),
                                 [](const Figure& fact) { return fact.name == "Data e hora"; });
  ASSERT_NE(when, report.facts.end());
  EXPECT_NE(when->value, "não consta");
  EXPECT_NE(when->value.find("2026"), std::string::npos) << when->value;
}

}  // namespace
}  // namespace lumtor::doubles

namespace lumtor::doubles {
namespace {

// A switcher with other firmware: it answers every query, the baud with a value its list does
// not have. The read tells what it answered, at once, rather than waiting out the read-back.
class OtherFirmware : public FakeSerialDevice::FarSide {
 public:
  OtherFirmware(FakeSerialDevice& line, Bytes baudReply) : line_(line), baudReply_(std::move(baudReply)) { line.attach(this); }
  // Answers whole commands and ignores the speed, so the search finds it at the first speed it
  // tries. The other two settings get values of their lists, which leaves the baud as the one
  // wrong answer; other bytes get no reply.
  void received(const Bytes& bytes, int) override {
    if (bytes == "V") line_.arrive("Comutadora Morvane CM-485 v3.0\r\n", 20);
    if (bytes == "XYZVF") line_.arrive(baudReply_, 20);
    if (bytes == "XYZCF") line_.arrive("1", 20);
    if (bytes == "XYZSF") line_.arrive("0", 20);
  }

 private:
  FakeSerialDevice& line_;
  Bytes baudReply_;
};

class OutOfListTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OutOfListTest, AReadTellsWhatTheSwitcherAnsweredInsteadOfWaitingOutTheReadBack) {
  VirtualEventLoop loop;
  FakeSerialDevice serial{loop};
  OtherFirmware switcher(serial, GetParam());
  FakePortSource ports;
  RunPlan plan = planFor(RunGoal::Read);
  CommissioningRun run(plan, serial, loop, ports, nullptr, nullptr);
  bool ended = false;
  run.onDone = [&] { ended = true; };
  run.start();
  // Found at 1150; one round of the read-back asks the three values within a few seconds.
  loop.advance(10000);
  ASSERT_TRUE(ended) << "still waiting for a value the switcher will never give";
  const RunOutcome& outcome = run.outcome();
  EXPECT_EQ(outcome.exit, RunExit::CheckFailed);
  ASSERT_EQ(outcome.reasons.size(), 1u) << outcome.reasons.back();
  // Just the first character is quoted: the reply "abc" is told as "a".
  EXPECT_EQ(outcome.reasons[0], std::string("the switcher answered \"") + GetParam()[0] +
                                    "\" for the baud, which is no value of its list");
  ASSERT_TRUE(outcome.readBack);
  // The unknown baud does not cost the others: the RS-485 answer "1" is still kept as 345 kbps.
  EXPECT_FALSE((*outcome.readBack)[SwitcherSetting::SerialSpeed].known());
  EXPECT_EQ((*outcome.readBack)[SwitcherSetting::Rs485Speed].text, "345 kbps");
}

// The baud list has four entries, 0 to 3, so "7" and "5" are digits beyond it and "abc" is no
// digit at all.
INSTANTIATE_TEST_SUITE_P(Replies, OutOfListTest, ::testing::Values("7", "abc", "5"));

}  // namespace
}  // namespace lumtor::doubles
