// A session record played back as the switcher's side of the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "linux/record_file.h"
#include "sim/model/replay.h"
#include "testing/temp_folder.h"
#include "tests/sim/sim_process.h"

namespace lumtor::sim {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// ReplayAnswer. With it a failed comparison prints the delay and the bytes of an answer.
void PrintTo(const ReplayAnswer& a, std::ostream* os) { *os << "{" << a.delayMs << ", \"" << a.bytes << "\"}"; }
}  // namespace lumtor::sim

namespace lumtor::doubles {
namespace {

using sim::Replay;
using sim::ReplayAnswer;

// The numbers at the right are the line numbers that the expected notes quote, so adding or
// removing a line moves them. The `rx` before the first `tx` is the opening, and the `log` line is
// neither a command nor an answer. Four `tx` lines make four commands.
const std::string kRecord =
    "lumtor-record 1 Lumtor 3.1.0.0 COM7\n"                                        // 1
    "2026-12-14T10:00:00.000 open COM7 115200\n"                                   // 2
    "2026-12-14T10:00:00.020 rx COM7 115200 2A | *\n"                              // 3
    "2026-12-14T10:00:00.150 tx COM7 115200 56 | V\n"                              // 4
    "2026-12-14T10:00:00.151 log add 10:00:00:150 - Localizando a 115200\\r\\n\n"  // 5
    "2026-12-14T10:00:00.180 rx COM7 115200 4F 4B | OK\n"                          // 6
    "2026-12-14T10:00:00.230 rx COM7 115200 0D 0A | ..\n"                          // 7
    "2026-12-14T10:00:01.000 tx COM7 115200 54 30 31 | T01\n"                      // 8
    "2026-12-14T10:00:01.005 rx COM7 115200 1B 30 31 01 | .01.\n"                  // 9
    "2026-12-14T10:00:01.050 tx COM7 115200 54 30 32 | T02\n"                      // 10
    "2026-12-14T10:00:01.100 tx COM7 115200 54 30 33 | T03\n"                      // 11
    "2026-12-14T10:00:01.104 rx COM7 115200 1B 30 33 01 | .03.\n"                  // 12
    "2026-12-14T10:00:02.000 close COM7\n";                                        // 13

// A record that fails to parse is reported with EXPECT, because GoogleTest's ASSERT macros cannot
// be used in a function that returns a value. The test then goes on with whatever events were
// read.
Replay replayOf(const std::string& content) {
  record::Reading reading = record::readRecord(content);
  EXPECT_EQ(reading.failedLine, 0) << reading.problem;
  return Replay(reading.events);
}

TEST(ReplayTest, AnswersEachCommandWithWhatFollowedItAtTheRecordedDelays) {
  Replay replay = replayOf(kRecord);
  EXPECT_EQ(replay.commandCount(), 4u);
  EXPECT_EQ(replay.opening(), (std::vector<ReplayAnswer>{{20, "*"}}));

  sim::ReplayOutcome identify = replay.receive("V", 115200);
  EXPECT_EQ(identify.answers, (std::vector<ReplayAnswer>{{30, "OK"}, {80, "\r\n"}}));
  EXPECT_TRUE(identify.notes.empty());

  sim::ReplayOutcome poll = replay.receive("T01", 115200);
  EXPECT_EQ(poll.answers, (std::vector<ReplayAnswer>{{5, Bytes("\x1B" "01\x01")}}));
  EXPECT_TRUE(replay.receive("T02", 115200).answers.empty()) << "the record has no answer to it";
  // The closing note comes with the outcome of the last command itself, next to its answer, and
  // not with a later call.
  sim::ReplayOutcome last = replay.receive("T03", 115200);
  EXPECT_EQ(last.answers, (std::vector<ReplayAnswer>{{4, Bytes("\x1B" "03\x01")}}));
  EXPECT_EQ(last.notes, std::vector<std::string>{"the program has sent every command of the record"});
  EXPECT_EQ(replay.commandsLeft(), 0u);
}

// "T" and "0" are held without an answer or a note until "1" completes T01. The same arrival also
// carries T02, which has no answer, and T03, so one outcome holds the answers of both T01 and T03,
// each with the delay from its own command (5 and 4) and not from the start of the arrival.
TEST(ReplayTest, ACommandSplitOrJoinedOnTheLineIsStillOneCommandEach) {
  Replay replay = replayOf(kRecord);
  replay.receive("V", 115200);
  EXPECT_TRUE(replay.receive("T", 115200).answers.empty());
  EXPECT_EQ(replay.receive("0", 115200).notes, std::vector<std::string>{});
  sim::ReplayOutcome rest = replay.receive("1T02T03", 115200);
  EXPECT_EQ(rest.answers, (std::vector<ReplayAnswer>{{5, Bytes("\x1B" "01\x01")}, {4, Bytes("\x1B" "03\x01")}}));
  EXPECT_EQ(replay.commandsLeft(), 0u);
}

// One way of leaving the record. `notes` gathers what was said over all of `sent`, while `answers`
// looks only at the last send, so an answer to an earlier one goes unchecked here.
struct DepartureCase {
  std::string what;
  std::vector<Bytes> sent;  // by the program, after "V"
  int speed;
  std::vector<std::string> notes;
  std::vector<ReplayAnswer> answers;  // to the last of `sent`
  // Commands still to come, out of the three that remain after "V".
  std::size_t left;
};

class ReplayDepartureTest : public ::testing::TestWithParam<DepartureCase> {};

TEST_P(ReplayDepartureTest, SaysWhereTheProgramDepartsFromTheRecord) {
  const DepartureCase& c = GetParam();
  Replay replay = replayOf(kRecord);
  replay.receive("V", 115200);
  sim::ReplayOutcome outcome;
  std::vector<std::string> notes;
  for (const Bytes& bytes : c.sent) {
    // Overwritten on each pass so that the last answers remain, which is why the notes are copied
    // out before the next send.
    outcome = replay.receive(bytes, c.speed);
    notes.insert(notes.end(), outcome.notes.begin(), outcome.notes.end());
  }
  EXPECT_EQ(notes, c.notes);
  EXPECT_EQ(outcome.answers, c.answers);
  EXPECT_EQ(replay.commandsLeft(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ReplayDepartureTest,
    ::testing::Values(
        DepartureCase{"another_command", {"T07"}, 115200,
                      {"line 8: the program sent \"T07\" where the record has \"T01\"; left unanswered"}, {}, 3},
        DepartureCase{"another_command_then_back_on_track", {"XYZVF", "T01"}, 115200,
                      {"line 8: the program sent \"XYZVF\" where the record has \"T01\"; left unanswered"},
                      {{5, Bytes("\x1B" "01\x01")}}, 2},
        DepartureCase{"commands_skipped", {"T03"}, 115200,
                      {"line 11: the program skipped 2 command(s) of the record, from line 8",
                       "the program has sent every command of the record"},
                      {{4, Bytes("\x1B" "03\x01")}}, 0},
        DepartureCase{"past_the_end_told_once", {"T01", "T02", "T03", "T04", "T05"}, 115200,
                      {"the program has sent every command of the record",
                       "the program sent \"T04\" after the end of the record (what follows is not told)"},
                      {}, 0},
        DepartureCase{"another_speed", {"T01"}, 57600,
                      {"line 8: the program sends at 57600 bit/s where the record has 115200 bit/s"},
                      {{5, Bytes("\x1B" "01\x01")}}, 2}),
    [](const ::testing::TestParamInfo<DepartureCase>& info) { return info.param.what; });

// The whole record is judged before anything is set up: seven good lines come before the bad one,
// yet the com9 entry under the prefix must not exist.
TEST(ReplayProgramTest, ARecordItCannotReadIsNamedWithItsLineAndNothingRuns) {
  TempFolder folder;
  // Two characters past the start of "T01" keeps "T0" and drops both the "1" and the line end.
  folder.write("cut.log", kRecord.substr(0, kRecord.find("T01") + 2));  // cut in line 8
  // The last argument joins the error output to the pipe, so `firstLine()` sees the message
  // whichever output it is written to.
  SimProcess sim({"--prefix", folder / "prefix", "--com", "9", "--replay", folder / "cut.log"}, true);
  std::string first = sim.firstLine();
  // `/` binds tighter than `+`, so the path is built first and then joined into the sentence.
  EXPECT_EQ(first, "lumtor-sim: " + folder / "cut.log" + ", line 8: the line is cut short (no line end); nothing is replayed");
  EXPECT_EQ(sim.exitStatus(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "prefix/dosdevices/com9"));
}

// The two readings are compared field by field, so a carriage return left at the end of a line
// would show up in `bytes` or `detail`. The sizes are asserted first because the loop indexes both
// lists by the length of one.
TEST(ReplayTest, ARecordWithWindowsLineEndsIsReadAsTheSame) {
  std::string crlf;
  for (char c : kRecord) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  record::Reading lf = record::readRecord(kRecord);
  record::Reading windows = record::readRecord(crlf);
  ASSERT_EQ(windows.failedLine, 0) << windows.problem;
  ASSERT_EQ(windows.events.size(), lf.events.size());
  for (std::size_t i = 0; i < lf.events.size(); ++i) {
    EXPECT_EQ(windows.events[i].bytes, lf.events[i].bytes) << "line " << lf.events[i].line;
    EXPECT_EQ(windows.events[i].detail, lf.events[i].detail) << "line " << lf.events[i].line;
    EXPECT_EQ(windows.events[i].timeMs, lf.events[i].timeMs) << "line " << lf.events[i].line;
  }
}

// A path that must be refused before any replay, with the reason expected in the message.
struct UnfitRecordCase {
  const char* what;
  // A function rather than a path, because the parameters are built before the test that owns the
  // temporary folder runs.
  std::function<std::string(TempFolder&)> make;  // the path to replay
  std::string says;                              // after the path
};
// The struct holds a std::function, which has no readable form, so a failure shows just the name
// of the case.
void PrintTo(const UnfitRecordCase& c, std::ostream* out) { *out << c.what; }

class UnfitRecordTest : public ::testing::TestWithParam<UnfitRecordCase> {};

// The sentence is put together from the path, `says` and a fixed ending, so `says` must carry
// neither the path nor the closing words.
TEST_P(UnfitRecordTest, IsRefusedInOneSentenceAndNothingRuns) {
  TempFolder folder;
  std::string path = GetParam().make(folder);
  SimProcess sim({"--prefix", folder / "prefix", "--com", "9", "--replay", path}, true);
  EXPECT_EQ(sim.firstLine(), "lumtor-sim: " + path + " " + GetParam().says + "; nothing is replayed");
  EXPECT_EQ(sim.exitStatus(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "prefix/dosdevices/com9"));
}

// The device never reaches an end, so that case passes only if the simulator answers within the
// patience of `firstLine()`. The oversized case is one byte over the limit, which is why both
// sizes in its message read 256 MB.
INSTANTIATE_TEST_SUITE_P(
    Files, UnfitRecordTest,
    ::testing::Values(
        UnfitRecordCase{"folder", [](TempFolder& f) { std::filesystem::create_directory(f / "records"); return f / "records"; },
                        "is a folder, not a session record"},
        UnfitRecordCase{"endless_device", [](TempFolder&) { return std::string("/dev/zero"); },
                        "is a device or a pipe, not a session record"},
        UnfitRecordCase{"beyond_any_record", [](TempFolder& f) {
                          // It starts as a readable record, so the size is the reason left for
                          // refusing it. Growing it with `resize_file` leaves a hole instead of
                          // writing the bytes out.
                          f.write("huge.log", kRecord);
                          std::filesystem::resize_file(f / "huge.log", linux_platform::kMaxRecordBytes + 1);  // sparse
                          return f / "huge.log";
                        },
                        "holds 256 MB, more than the 256 MB a session record can have"},
        UnfitRecordCase{"missing", [](TempFolder& f) { return f / "none.log"; },
                        "cannot be read: No such file or directory"},
        UnfitRecordCase{"damaged_compressed", [](TempFolder& f) {
                          // The length of 14 is given because the bytes include NULs: built from
                          // the literal alone, the string would end after its first three bytes.
                          f.write("bad.log.gz", std::string("\x1F\x8B\x08\x00\0\0\0\0\0\x03\xFF\xFF\xFF\xFF", 14));
                          return f / "bad.log.gz";
                        },
                        "is a compressed record that is damaged (invalid block type)"}),
    [](const ::testing::TestParamInfo<UnfitRecordCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lumtor::doubles
