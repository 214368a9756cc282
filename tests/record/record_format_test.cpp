// The session record's lines: each event as it is written, read back, and what cannot be read.
#include <gtest/gtest.h>

#include <functional>

#include "core/record/record_format.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

using record::EventKind;
using record::LogChange;
using record::StateChange;

// Small values on purpose, to show the padding: month 3 is written as "03", hour 7 as "07" and 32
// milliseconds as ".032".
const CalendarTime kAt{0, 2026, 3, 9, 7, 5, 4, 32};

struct LineCase {
  // Becomes part of the test's name through NameFromWhat. GoogleTest needs these names to be
  // unique within one suite.
  std::string what;
  // A callable, because the line builders take different arguments; the test calls them all in the
  // same way.
  std::function<std::string()> write;
  std::string line;
  EventKind kind;
  Bytes bytes;  // what reading the line gives back: the bytes of tx and rx, the text of log and grid
};

class EventLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(EventLineTest, IsWrittenAsOneLineAndReadBackToTheSameEvent) {
  const LineCase& c = GetParam();
  std::string line = c.write();
  EXPECT_EQ(line, c.line + "\n");

  record::Reading reading = record::readRecord(record::headerLine("COM7") + line);
  ASSERT_EQ(reading.failedLine, 0) << reading.problem;
  ASSERT_EQ(reading.events.size(), 1u);
  const record::Event& event = reading.events[0];
  EXPECT_EQ(event.line, 2);
  EXPECT_EQ(event.kind, c.kind);
  // Empty for the kinds that carry no text or bytes. A state's text is read back into detail, so
  // the state cases expect nothing here.
  EXPECT_EQ(event.bytes, c.bytes);
}

// After the bar each byte has one character, with a dot for control and high bytes: 1B 30 33 01
// gives ".03.". Log text is escaped to stay on one line: a backslash is doubled, a tab becomes \t
// and other control characters take the form \x1B. An empty text leaves no space at the end of the
// line. Bytes that hold a NUL need their length given, or the literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Events, EventLineTest,
    ::testing::Values(
        LineCase{"open", [] { return record::openLine(kAt, "COM7", 115200); },
                 "2026-03-09T07:05:04.032 open COM7 115200", EventKind::Open, ""},
        LineCase{"speed", [] { return record::speedLine(kAt, "COM7", 230400); },
                 "2026-03-09T07:05:04.032 speed COM7 230400", EventKind::Speed, ""},
        LineCase{"close", [] { return record::closeLine(kAt, "COM12"); }, "2026-03-09T07:05:04.032 close COM12",
                 EventKind::Close, ""},
        LineCase{"sent_identify", [] { return record::bytesLine(kAt, EventKind::Sent, "COM7", 57600, "V"); },
                 "2026-03-09T07:05:04.032 tx COM7 57600 56 | V", EventKind::Sent, "V"},
        LineCase{"received_status_with_control_bytes",
                 [] { return record::bytesLine(kAt, EventKind::Received, "COM7", 115200, Bytes("\x1B" "03\x01", 4)); },
                 "2026-03-09T07:05:04.032 rx COM7 115200 1B 30 33 01 | .03.", EventKind::Received,
                 Bytes("\x1B" "03\x01", 4)},
        LineCase{"received_nul_high_byte_and_bar",
                 [] { return record::bytesLine(kAt, EventKind::Received, "COM7", 115200, Bytes("\0\xE7| ", 4)); },
                 "2026-03-09T07:05:04.032 rx COM7 115200 00 E7 7C 20 | ..| ", EventKind::Received,
                 Bytes("\0\xE7| ", 4)},
        LineCase{"log_line_added",
                 [] { return record::logLine(kAt, LogChange::Added, "Gravação enviada...Aguarde!\r\n"_cp); },
                 "2026-03-09T07:05:04.032 log add Gravação enviada...Aguarde!\\r\\n", EventKind::Log,
                 "Gravação enviada...Aguarde!\r\n"_cp},
        LineCase{"log_set_to_a_text_with_a_backslash_and_a_tab",
                 [] { return record::logLine(kAt, LogChange::Set, "C:\\Ostrane\tok"); },
                 "2026-03-09T07:05:04.032 log set C:\\\\Ostrane\\tok", EventKind::Log, "C:\\Ostrane\tok"},
        LineCase{"log_set_to_nothing", [] { return record::logLine(kAt, LogChange::Set, ""); },
                 "2026-03-09T07:05:04.032 log set", EventKind::Log, ""},
        LineCase{"log_cleared", [] { return record::logLine(kAt, LogChange::Cleared, ""); },
                 "2026-03-09T07:05:04.032 log clear", EventKind::Log, ""},
        LineCase{"log_last_character_taken_off", [] { return record::logLine(kAt, LogChange::LastCharacterRemoved, "\\"); },
                 "2026-03-09T07:05:04.032 log cut \\\\", EventKind::Log, "\\"},
        LineCase{"log_line_at_the_top", [] { return record::logLine(kAt, LogChange::InsertedAtTop, "\x1B\x7F"); },
                 "2026-03-09T07:05:04.032 log top \\x1B\\x7F", EventKind::Log, "\x1B\x7F"},
        LineCase{"state_found", [] { return record::stateLine(kAt, StateChange::Found, "57600"); },
                 "2026-03-09T07:05:04.032 state found 57600", EventKind::State, ""},
        LineCase{"state_test_mode_stopped", [] { return record::stateLine(kAt, StateChange::TestModeStopped, ""); },
                 "2026-03-09T07:05:04.032 state test-mode-stopped", EventKind::State, ""},
        LineCase{"grid_cell", [] { return record::gridLine(kAt, 4, 1, "ON"); }, "2026-03-09T07:05:04.032 grid 4 1 ON",
                 EventKind::Grid, "ON"},
        LineCase{"grid_cell_emptied", [] { return record::gridLine(kAt, 11, 2, ""); },
                 "2026-03-09T07:05:04.032 grid 11 2", EventKind::Grid, ""}),
    NameFromWhat{});

// The version in this line decides whether a record is read at all: the cases below show 1
// accepted and 3 refused as newer. A change of the number therefore has to go together with the
// reader.
TEST(RecordHeaderTest, NamesTheFormatItsVersionAndThePort) {
  EXPECT_EQ(record::headerLine("COM7"), "lumtor-record 2 Lumtor 3.1.0.0 COM7\n");
}

TEST(RecordReadingTest, KeepsTheOrderPortsSpeedsAndTimesOfASession) {
  std::string content = record::headerLine("COM7") +
                        "2026-12-31T23:59:59.990 open COM7 9600\n"
                        "2026-12-31T23:59:59.995 speed COM7 115200\n"
                        "2027-01-01T00:00:00.005 tx COM7 115200 56 | V\n"
                        "2027-01-01T00:00:00.105 rx COM7 115200 4F 4B | OK\n"
                        "2027-01-01T00:00:00.200 state read-back 115200, 345 kbps, ESC - V3.0\n";
  record::Reading reading = record::readRecord(content);
  ASSERT_EQ(reading.failedLine, 0) << reading.problem;
  ASSERT_EQ(reading.events.size(), 5u);
  EXPECT_EQ(reading.events[1].bitsPerSecond, 115200);
  EXPECT_EQ(reading.events[3].port, "COM7");
  // The detail of a state runs to the end of the line, with its commas and spaces.
  EXPECT_EQ(reading.events[4].detail, "read-back 115200, 345 kbps, ESC - V3.0");
  // Across midnight and the new year the times keep counting.
  EXPECT_EQ(reading.events[2].timeMs - reading.events[0].timeMs, 15);
  EXPECT_EQ(reading.events[3].timeMs - reading.events[2].timeMs, 100);
}

struct BadCase {
  std::string what;
  std::string content;
  int line;
  // Matched as a substring, so the words around it may change without breaking the case.
  std::string problem;  // a part of the reason given
};

class UnreadableRecordTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(UnreadableRecordTest, NamesTheLineItCannotReadAndWhy) {
  const BadCase& c = GetParam();
  record::Reading reading = record::readRecord(c.content);
  EXPECT_EQ(reading.failedLine, c.line);
  EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << reading.problem;
}

const std::string kHeader = "lumtor-record 1 Lumtor 3.1.0.0 COM7\n";
// A valid second line, so that the faulty line after it is the third.
const std::string kOpen = "2026-03-09T07:05:04.032 open COM7 115200\n";

// A last line without its line end counts as cut short, even where the lines before it are good.
// Dates are checked against the calendar, so the thirtieth of February gets the same reason as
// garbage. The text after the bar is compared with the bytes: 56 54 stands for "VT", so "VX" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Records, UnreadableRecordTest,
    ::testing::Values(
        BadCase{"empty_file", "", 1, "empty"},
        BadCase{"another_kind_of_file", "[Configuracao]\nPorta=COM7\n", 1, "not a Lumtor session record"},
        BadCase{"newer_version", "lumtor-record 3 Lumtor 4.0 COM7\n" + kOpen, 1, "version 3, newer"},
        BadCase{"cut_short_in_the_last_line", kHeader + kOpen + "2026-03-09T07:05:04.040 tx COM7 115200 56 5", 3,
                "cut short"},
        BadCase{"garbage_line", kHeader + kOpen + "\x01\x02garbage\n", 3, "no time"},
        BadCase{"impossible_date", kHeader + "2026-02-30T07:05:04.032 open COM7 115200\n", 2, "no time"},
        BadCase{"unknown_event", kHeader + kOpen + "2026-03-09T07:05:04.040 beep COM7\n", 3, "unknown event \"beep\""},
        BadCase{"bytes_that_are_not_hexadecimal", kHeader + kOpen + "2026-03-09T07:05:04.040 tx COM7 115200 5G | V\n", 3,
                "not a row of hexadecimal bytes"},
        BadCase{"bytes_without_their_text", kHeader + kOpen + "2026-03-09T07:05:04.040 rx COM7 115200 56 54\n", 3,
                "no \" | \""},
        BadCase{"text_that_does_not_match_the_bytes",
                kHeader + kOpen + "2026-03-09T07:05:04.040 rx COM7 115200 56 54 | VX\n", 3, "does not match"},
        BadCase{"bytes_without_a_port", kHeader + kOpen + "2026-03-09T07:05:04.040 tx\n", 3, "no port"},
        BadCase{"open_without_a_speed", kHeader + "2026-03-09T07:05:04.032 open COM7\n", 2, "no speed"},
        BadCase{"broken_escape_in_a_log_line", kHeader + kOpen + "2026-03-09T07:05:04.040 log add abc\\q\n", 3,
                "unknown escape"},
        BadCase{"log_event_of_an_unknown_change", kHeader + kOpen + "2026-03-09T07:05:04.040 log replace x\n", 3,
                "add, set, top, cut or clear"},
        BadCase{"grid_event_without_its_cell", kHeader + kOpen + "2026-03-09T07:05:04.040 grid ON\n", 3,
                "row and a column"}),
    NameFromWhat{});

struct NameCase {
  std::string what;
  std::string name;
  bool isRecord;
};

class RecordFileNameTest : public ::testing::TestWithParam<NameCase> {};

// Judges by the name alone; none of these files exists.
TEST_P(RecordFileNameTest, TellsRecordsFromOtherFiles) {
  EXPECT_EQ(record::isRecordFileName(GetParam().name), GetParam().isRecord);
}

// The first case takes its name from fileName, so the writer and the check cannot drift apart
// unnoticed. Both the packed and the plain ending count as a record, but the port and the
// milliseconds must be there.
INSTANTIATE_TEST_SUITE_P(
    Names, RecordFileNameTest,
    ::testing::Values(NameCase{"written_here", record::fileName(kAt, "COM7"), true},
                      NameCase{"other_port", "2025-11-30_23-59-59.999_COM12.log.gz", true},
                      NameCase{"plain_of_an_earlier_version", "2025-11-30_23-59-59.999_COM12.log", true},
                      NameCase{"packed_something_else", "2025-11-30_23-59-59.999_COM12.txt.gz", false},
                      NameCase{"other_extension", "2025-11-30_23-59-59.999_COM12.txt", false},
                      NameCase{"no_port", "2025-11-30_23-59-59.999_.log", false},
                      NameCase{"no_milliseconds", "2025-11-30_23-59-59_COM12.log", false},
                      NameCase{"a_user_s_notes", "notas.log", false}),
    NameFromWhat{});

TEST(RecordFileNameTest, SortsByDateAndTimeAndKeepsAPathOutOfTheName) {
  EXPECT_EQ(record::fileName(kAt, "COM7"), "2026-03-09_07-05-04.032_COM7.log.gz");
  // The fields have a fixed width and run from the year down to the milliseconds, so comparing the
  // names as text orders them by time: ".032" comes before ".033".
  EXPECT_LT(record::fileName(kAt, "COM7"), record::fileName(CalendarTime{0, 2026, 3, 9, 7, 5, 4, 33}, "COM7"));
  // The slash becomes an underscore while the dots stay. Without a separator, ".." is just part of
  // a file name and cannot lead to another folder.
  EXPECT_EQ(record::fileName(kAt, "../x"), "2026-03-09_07-05-04.032_.._x.log.gz");
  // A server's address keeps no character that a Windows file name refuses.
  EXPECT_EQ(record::fileName(kAt, "rfc2217://127.0.0.1:20218"), "2026-03-09_07-05-04.032_rfc2217___127.0.0.1_20218.log.gz");
}

}  // namespace
}  // namespace lumtor::doubles
