// The session recorder on virtual time with records kept in memory: what it writes, when it
// removes old records, and how a failing disk turns it off.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/record/session_recorder.h"
#include "testing/case_names.h"
#include "testing/fake_session_files.h"
#include "testing/recording_platform.h"
#include "testing/virtual_event_loop.h"

namespace lumtor::doubles {
namespace {

using record::EventKind;

// Ages in this file are milliseconds, so `30 * kDay + 1` is one millisecond past thirty days.
constexpr std::int64_t kDay = FakeSessionFiles::kDayMs;
// Decimal megabytes, as the default size limit counts them: a single record of 101 * kMB is
// 101,000,000 bytes and must go, while a limit of 100 binary megabytes (104,857,600 bytes) would
// still keep it.
constexpr std::uint64_t kMB = 1000 * 1000;

// Holds one recorder and the parts it listens to. Tests drive it directly through the port calls,
// or through `log` and `grid`, whose changes reach it by the hookups in make(). Nothing is written
// until virtual time moves or the record ends, so tests advance `loop` before they read `files`.
class RecorderTest : public ::testing::Test {
 protected:
  // Must come before any event, as `recorder` is null until then. It is apart from the constructor
  // so that a test can choose its own limits. Call it once a test: a second call would add a
  // second grid subscription, and each cell change would then be reported twice.
  void make(record::RetentionLimits limits = {}) {
    recorder = std::make_unique<SessionRecorder>(loop, dialogs, &files, limits);
    recorder->watch(log);
    // The signal gives just the position, so the text is read back from the grid at the moment of
    // the change.
    grid.cellChanged.subscribe([this](int column, int row) { recorder->monitorCellChanged(column, row, grid.cell(column, row)); });
  }
  // The lines of the file being written or last written, the header left out.
  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> all;
    const std::string& content = files.files.at(name).content;
    // Starts after the first newline, which ends the header. For "h\na\nb\n" it starts at 2,
    // collects "a" and "b", and stops at 6, the size. The last line is expected to end in a
    // newline like the others.
    for (std::size_t at = content.find('\n') + 1; at < content.size();) {
      std::size_t end = content.find('\n', at);
      all.push_back(content.substr(at, end - at));
      at = end + 1;
    }
    return all;
  }

  // Declared before `files`, which is constructed from it.
  VirtualEventLoop loop;
  RecordingDialogs dialogs;
  FakeSessionFiles files{loop};
  Memo log{"mmLog"};
  Grid grid{"sgMonitor", 3, 12};
  // Last of the members, so it is destroyed first, while the loop, dialogs, files and log it was
  // given still exist.
  std::unique_ptr<SessionRecorder> recorder;
};

// Plays a table of events, gathers the lines each should give, and compares the whole file once at
// the end. A line too many therefore fails the test just as a missing one does.
TEST_F(RecorderTest, WritesAFixedSessionOneEventALineWithItsTime) {
  make();
  // `atMs` is counted from the start of the virtual clock, which stands at 10:00:00.000, so 1999
  // gives 10:00:01.999. An empty `lines` means the event must leave no trace in the record.
  struct Row {
    std::int64_t atMs;
    std::function<void()> event;
    std::vector<std::string> lines;
  };
  const std::vector<Row> session = {
      {0, [&] { recorder->portOpened("COM3", 9600); }, {"2026-12-14T10:00:00.000 open COM3 9600"}},
      {150, [&] { recorder->speedSet(115200); }, {"2026-12-14T10:00:00.150 speed COM3 115200"}},
      {150, [&] { recorder->note(record::StateChange::SpeedTried, "115200"); },
       {"2026-12-14T10:00:00.150 state speed-tried 115200"}},
      {151, [&] { recorder->bytesSent("V"); }, {"2026-12-14T10:00:00.151 tx COM3 115200 56 | V"}},
      {152, [&] { recorder->speedSet(115200); }, {}},  // applied again at the same speed: nothing new
      {160, [&] { recorder->bytesReceived("OK\r\n"); }, {"2026-12-14T10:00:00.160 rx COM3 115200 4F 4B 0D 0A | OK.."}},
      {170, [&] { log.addLine("Gravação enviada...Aguarde!"_cp); },
       {"2026-12-14T10:00:00.170 log add Gravação enviada...Aguarde!\\r\\n"}},
      {180, [&] { log.setText("Sem Resposta!"); }, {"2026-12-14T10:00:00.180 log set Sem Resposta!"}},
      {185, [&] { log.removeLastCharacter(); }, {"2026-12-14T10:00:00.185 log cut !"}},
      {186, [&] { log.addLine("x"); }, {"2026-12-14T10:00:00.186 log add \\r\\nx\\r\\n"}},
      // The LF of a CR LF pair: the CR still ends the line, nothing more to say.
      {187, [&] { log.removeLastCharacter(); }, {"2026-12-14T10:00:00.187 log cut"}},
      {190, [&] { log.clear(); }, {"2026-12-14T10:00:00.190 log clear"}},
      {200, [&] { grid.setCell(1, 4, "ON"); }, {"2026-12-14T10:00:00.200 grid 4 1 ON"}},
      {200, [&] { grid.setCell(1, 4, "ON"); }, {}},  // no change, no line
      {210, [&] { grid.clearColumn(1); }, {"2026-12-14T10:00:00.210 grid 4 1"}},
      {1500, [&] { recorder->bytesSent(""); }, {}},
      {1999, [&] { recorder->portClosed(); }, {"2026-12-14T10:00:01.999 close COM3"}},
      {2500, [&] { recorder->bytesSent("V"); }, {}},  // after the close: no record open
  };
  std::vector<std::string> expected;
  for (const Row& row : session) {
    // Rows stand in ascending time. Two rows may share a time, as at 150 and 200, and the clock
    // then stays where it is.
    loop.advanceTo(row.atMs);
    row.event();
    expected.insert(expected.end(), row.lines.begin(), row.lines.end());
  }
  // One more interval, so that lines still waiting for the timer would be in the file before it is
  // read.
  loop.advance(SessionRecorder::kFlushIntervalMs);

  // An assertion, not an expectation, because the checks below index begun[0].
  ASSERT_EQ(files.begun, std::vector<std::string>{"2026-12-14_10-00-00.000_COM3.log.gz"});
  // 36 is the length of the header with its newline: 35 characters up to "COM3" and the line end.
  EXPECT_EQ(files.files.at(files.begun[0]).content.substr(0, 36), "lumtor-record 2 Lumtor 3.1.0.0 COM3\n");
  EXPECT_EQ(lines(files.begun[0]), expected);
  EXPECT_TRUE(files.current.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(RecorderTest, HandsTheLinesOverInBatchesOnTheTimerNotOneWriteAnEvent) {
  make();
  recorder->portOpened("COM3", 115200);
  for (int i = 0; i < 40; ++i) {
    // The literal is split after \x1B because a hex escape takes in as many hex digits as follow;
    // joined, the "01" would become part of it.
    recorder->bytesReceived("\x1B" "01\x01");
    loop.advance(10);
  }
  // 400 ms of traffic in batches of the timer's interval (and none before the first is due).
  EXPECT_EQ(files.appends, 1);
  loop.advance(SessionRecorder::kFlushIntervalMs);
  EXPECT_EQ(files.appends, 2);
  // The opening line and the 40 received chunks. The port is still open, so the file is still the
  // current one.
  EXPECT_EQ(lines(files.current).size(), 41u);
  loop.advance(10 * SessionRecorder::kFlushIntervalMs);
  EXPECT_EQ(files.appends, 2) << "nothing waiting, nothing handed over";
  // The timer stops once nothing is waiting; the next event has to start it again.
  EXPECT_FALSE(recorder->flushTimer.enabled());
}

TEST_F(RecorderTest, RecordsNothingWhileOffAndStartsAtTheNextOpeningWhenSwitchedOn) {
  make();
  recorder->setEnabled(false);
  recorder->portOpened("COM3", 115200);
  recorder->bytesSent("V");
  // Switching on in the middle of a connection starts no record, since a record begins with an
  // opening. The "V" sent next is therefore lost, and the time let pass before the check shows
  // that it was not merely waiting.
  recorder->setEnabled(true);
  recorder->bytesSent("V");
  loop.advance(1000);
  EXPECT_TRUE(files.begun.empty());
  recorder->portClosed();
  recorder->portOpened("COM4", 115200);
  // The file is begun within portOpened() itself, without waiting for the timer.
  EXPECT_EQ(files.begun.size(), 1u);
  EXPECT_TRUE(recorder->recording());
}

// Unlike setEnabled(false), forbid() cannot be undone: setEnabled(true) after it leaves enabled()
// false.
TEST_F(RecorderTest, ForbiddenEndsTheRecordAndNoLaterSwitchingOnBringsItBack) {
  make();
  recorder->portOpened("COM3", 115200);
  recorder->forbid();
  recorder->setEnabled(true);
  recorder->bytesSent("V");
  recorder->portClosed();
  recorder->portOpened("COM4", 115200);
  loop.advance(1000);
  EXPECT_FALSE(recorder->enabled());
  EXPECT_FALSE(recorder->recording());
  // Comparing the list with its own first element passes just when it has exactly one entry; at(0)
  // throws if no record was begun.
  EXPECT_EQ(files.begun, (std::vector<std::string>{files.begun.at(0)})) << "no record after the first";
  // No time had passed when forbid() came, so the opening line was still waiting for the timer.
  // Ending a record must write what is waiting, not drop it.
  EXPECT_EQ(lines(files.begun[0]), (std::vector<std::string>{"2026-12-14T10:00:00.000 open COM3 115200"}));
}

TEST_F(RecorderTest, SwitchedOffWhileRecordingEndsTheRecordAtOnce) {
  make();
  recorder->portOpened("COM3", 115200);
  recorder->bytesSent("V");
  recorder->setEnabled(false);
  // Comes after the switch-off at the same virtual time, so its absence below shows that the end
  // takes effect at the call and not at the next timer tick.
  recorder->bytesSent("T01");
  loop.advance(1000);
  EXPECT_TRUE(files.current.empty());
  EXPECT_EQ(lines(files.begun[0]), (std::vector<std::string>{"2026-12-14T10:00:00.000 open COM3 115200",
                                                             "2026-12-14T10:00:00.000 tx COM3 115200 56 | V"}));
}

struct Stored {
  std::string name;
  std::uint64_t bytes;
  std::int64_t ageMs;
};

struct RetentionCase {
  std::string what;
  std::vector<Stored> stored;
  std::vector<std::string> removed;  // in the order removed
};

class RetentionTest : public RecorderTest, public ::testing::WithParamInterface<RetentionCase> {};

// The stored records are added before the opening, because that is when old ones are looked for.
// The removed names are compared in order, not as a set.
TEST_P(RetentionTest, AnOpeningRemovesRecordsPastThirtyDaysOrOneHundredMegabytesOldestFirst) {
  const RetentionCase& c = GetParam();
  make();
  for (const Stored& s : c.stored) files.addStored(s.name, s.bytes, s.ageMs);
  recorder->portOpened("COM3", 115200);
  EXPECT_EQ(files.removed, c.removed);
  EXPECT_TRUE(recorder->recording());
}

// The dates in these names do not set the age; `ageMs` does. kA is named for a day 43 days before
// the test's clock, yet the first case gives it 29 days and expects it kept.
const std::string kA = "2026-11-01_08-00-00.000_COM3.log";
const std::string kB = "2026-11-20_08-00-00.000_COM3.log";
const std::string kC = "2026-12-10_08-00-00.000_COM3.log";

// Age is applied first, then size, oldest first, until the rest fits. Three records of 40 MB make
// 120, so the oldest goes and 80 stay. In the mixed case kA goes for its 40 days; 90 + 20 MB is
// still 110, so kB goes too. Both limits are inclusive: exactly 30 days and exactly 100 MB are
// kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetentionTest,
    ::testing::Values(
        RetentionCase{"all_young_and_small", {{kA, 10 * kMB, 29 * kDay}, {kB, 10 * kMB, kDay}}, {}},
        RetentionCase{"one_past_thirty_days", {{kB, 1000, 30 * kDay + 1}, {kC, 1000, 30 * kDay}}, {kB}},
        RetentionCase{"over_the_size_oldest_go_first",
                      {{kC, 40 * kMB, 1 * kDay}, {kA, 40 * kMB, 3 * kDay}, {kB, 40 * kMB, 2 * kDay}},
                      {kA}},
        RetentionCase{"old_and_big_together",
                      {{kA, 1000, 40 * kDay}, {kB, 90 * kMB, 5 * kDay}, {kC, 20 * kMB, 1 * kDay}},
                      {kA, kB}},
        RetentionCase{"one_record_bigger_than_the_limit", {{kC, 101 * kMB, kDay}}, {kC}},
        RetentionCase{"exactly_at_the_size_kept", {{kA, 60 * kMB, 2 * kDay}, {kB, 40 * kMB, kDay}}, {}},
        RetentionCase{"other_files_of_the_folder_are_not_records",
                      {{"notas.txt", 500 * kMB, 400 * kDay}, {kA, 1000, 31 * kDay}},
                      {kA}}),
    NameFromWhat{});

TEST_F(RecorderTest, ARecordOfTodayGoesAtTheFirstOpeningAfterThirtyDays) {
  make();
  recorder->portOpened("COM3", 115200);
  recorder->bytesSent("V");
  recorder->portClosed();
  loop.advance(SessionRecorder::kFlushIntervalMs);
  std::string first = files.begun[0];

  loop.advance(29 * kDay);
  recorder->portOpened("COM3", 115200);
  recorder->portClosed();
  EXPECT_TRUE(files.removed.empty());

  // This makes 30 days and 1 ms since the flush above, so the first record is too old whether its
  // age runs from its opening or its last write. The second record is one day and 1 ms old here.
  loop.advance(kDay + 1);
  recorder->portOpened("COM3", 115200);
  EXPECT_EQ(files.removed, std::vector<std::string>{first});
  EXPECT_EQ(files.files.count(files.begun[1]), 1u) << "29 days old: kept";
}

// A session longer than its share goes on in a new part; the allowance then gives up the oldest
// records first, this session's own first parts included, so its newest traffic is always kept.
TEST_F(RecorderTest, ALongSessionGoesOnInPartsAndTheAllowanceKeepsItsNewestTraffic) {
  // The limits in order: greatest age, bytes for the records together, and bytes for one part.
  make({30 * kDay, 10000, 3000});
  files.addStored(kA, 3000, 2 * kDay);
  files.addStored(kB, 3000, kDay);
  recorder->portOpened("COM3", 115200);
  const std::string first = files.current;
  for (int batch = 0; batch < 40; ++batch) {
    // As text, 100 received bytes take about 440 characters (three for each byte in hex, one in
    // the plain column, and the time and port), so a batch is about 1,300 and a part passes its
    // 3,000 in the third. Forty batches come to some 53,000, several times the allowance.
    for (int i = 0; i < 3; ++i) recorder->bytesReceived(Bytes(100, static_cast<char>('A' + batch % 26)));
    loop.advance(SessionRecorder::kFlushIntervalMs);
  }
  recorder->bytesReceived("last");
  loop.advance(SessionRecorder::kFlushIntervalMs);

  EXPECT_TRUE(recorder->recording());
  EXPECT_TRUE(dialogs.boxes.empty());
  ASSERT_GE(files.begun.size(), 5u);
  ASSERT_GE(files.removed.size(), 3u);
  // The two stored records are older than the session, so they go before its first part.
  EXPECT_EQ(std::vector<std::string>(files.removed.begin(), files.removed.begin() + 3),
            (std::vector<std::string>{kA, kB, first}));

  std::uint64_t kept = 0;
  for (const auto& [name, file] : files.files) kept += file.bytes;
  EXPECT_LE(kept, 10000u + 3000u) << "within the allowance, give or take the part being written";
  // Every part still on the disk reads on its own: the header, then the line's speed.
  for (const std::string& part : files.begun) {
    // The first part begins with the opening line instead of a speed line, and removed parts have
    // no content left to read.
    if (part == first || !files.files.count(part)) continue;
    const std::string& content = files.files.at(part).content;
    EXPECT_EQ(content.substr(0, content.find('\n') + 1), record::headerLine("COM3"));
    EXPECT_NE(lines(part).at(0).find(" speed COM3 115200"), std::string::npos) << part;
  }
  EXPECT_NE(files.files.at(files.current).content.find("| last"), std::string::npos);
}

TEST_F(RecorderTest, AFullDiskTurnsRecordingOffWithOneMessageHoweverMuchComesAfter) {
  make();
  recorder->portOpened("COM3", 115200);
  recorder->bytesSent("V");
  loop.advance(SessionRecorder::kFlushIntervalMs);
  // Set after one batch has been written, so the failure strikes a record already under way and
  // not its opening.
  files.diskFull = true;
  // 200 rounds of 5 ms are a full second of traffic, several flush intervals long, so a recorder
  // that kept trying would fail, and tell of it, more than once.
  for (int i = 0; i < 200; ++i) {
    recorder->bytesReceived("\x1B" "02\x01");
    log.addLine("x");
    loop.advance(5);
  }
  loop.advance(2000);

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Aviso");
  EXPECT_EQ(dialogs.boxes[0].icon, MessageIcon::Warning);
  EXPECT_NE(dialogs.boxes[0].text.find("No space left on device"), Bytes::npos);
  EXPECT_NE(dialogs.boxes[0].text.find("desligada"), Bytes::npos);
  EXPECT_FALSE(recorder->enabled());
  EXPECT_FALSE(recorder->recording());
  // Taken after the failure; the calls below must not raise it. Even a new opening does not try
  // the disk again, because the failure left the recorder disabled.
  int appends = files.appends;
  recorder->bytesSent("V");
  recorder->portClosed();
  recorder->portOpened("COM3", 115200);
  loop.advance(2000);
  EXPECT_EQ(files.appends, appends);
  EXPECT_EQ(files.begun.size(), 1u);
  EXPECT_EQ(dialogs.boxes.size(), 1u);

  // Switched on again by the user, it tries anew at the next opening.
  files.diskFull = false;
  recorder->setEnabled(true);
  recorder->portClosed();
  recorder->portOpened("COM3", 115200);
  EXPECT_EQ(files.begun.size(), 2u);
  EXPECT_TRUE(recorder->recording());
}

TEST_F(RecorderTest, AFolderThatCannotBeWrittenIsToldOnceAtTheOpening) {
  make();
  files.diskFull = true;
  recorder->portOpened("COM3", 115200);
  // More traffic and a timer interval after the failed opening, to show that they bring no second
  // message.
  recorder->bytesSent("V");
  loop.advance(SessionRecorder::kFlushIntervalMs);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.boxes[0].text.find(files.folderPath), Bytes::npos);
  EXPECT_FALSE(recorder->recording());
}

// With no file store the recorder accepts the same calls, records nothing and shows no message.
TEST(RecorderWithoutFilesTest, RecordsNothingAndHasNoFolder) {
  VirtualEventLoop loop;
  RecordingDialogs dialogs;
  SessionRecorder recorder(loop, dialogs, nullptr);
  recorder.portOpened("COM3", 115200);
  recorder.bytesSent("V");
  loop.advance(1000);
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(recorder.folder(), "");
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace lumtor::doubles
