// The "Dados" cell text and the reset of the monitor grid.
#include <cstdio>
#include <ostream>
#include <string>

#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

using namespace std::string_literals;

// Checks two functions: FormatMonitorData, which turns received bytes into a cell's text, and
// ResetMonitorGrid, which puts a grid back to headings and addresses. The formatting tests run
// from tables, each row pairing an input with the exact expected result. FormatMonitorData also
// takes the log and clears it once it grows too long, so some tests watch the returned text and
// others what is left in the log.
Bytes spaces(int count) { return Bytes(static_cast<std::size_t>(count), ' '); }

struct DataCase {
  const char* name;
  Bytes data;
  Bytes shown;
};
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

// Text and hex share 35 characters, the gap filled with spaces: "A" is 1 + 30 + 4. A NUL shows as
// two characters, "#0", so its row has 29 spaces. Literals are split after an escape such as \x00
// because a following digit would be read as part of it.
const DataCase kData[] = {
    {"Letter", "A", "A" + spaces(30) + "[41]"},
    {"Nul", "\x00"s, "#0" + spaces(29) + "[00]"},
    {"NulBetweenCharacters", "A\x00" "1"s, "A#01" + spaces(19) + "[41][00][31]"},
    {"FourNuls", "\x00\x00\x00\x00"s, "#0#0#0#0" + spaces(11) + "[00][00][00][00]"},
    {"ControlBytesAreCopied", "\x1b" "06\x01", "\x1b" "06\x01" + spaces(15) + "[1B][30][36][01]"},
    {"HexDigitsAreUpperCase", "\xab\xff", "\xab\xff" + spaces(25) + "[AB][FF]"},
    {"LongTextGetsNoSpaces", Bytes(40, 'x'), Bytes(40, 'x') + [] {
       Bytes hex;
       for (int i = 0; i < 40; ++i) hex += "[78]";
       return hex;
     }()},
    {"TextOfExactlyTheFieldGetsNoSpaces", Bytes(35, 'y'), Bytes(35, 'y') + [] {
       Bytes hex;
       for (int i = 0; i < 35; ++i) hex += "[79]";
       return hex;
     }()},
};

class MonitorData : public ::testing::TestWithParam<DataCase> {};

TEST_P(MonitorData, TextThenHexRightAligned) {
  Memo log("mmLog");
  // A short log must survive the call untouched.
  log.setText("keep");
  EXPECT_EQ(FormatMonitorData(log, GetParam().data), GetParam().shown);
  EXPECT_EQ(log.text(), "keep");
}

INSTANTIATE_TEST_SUITE_P(FormatMonitorData, MonitorData, ::testing::ValuesIn(kData),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatMonitorData, EveryByteValueFillsTheFieldWithTheHexAtItsEnd) {
  Memo log("mmLog");
  for (int value = 0; value < 256; ++value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "[%02X]", value);
    // Four bytes give 16 characters of hex, hence the last 16 are compared; the NUL in the middle
    // must not cut the text short.
    Bytes shown = FormatMonitorData(log, Bytes(1, static_cast<char>(value)) + "b\x00z"s);
    EXPECT_EQ(shown.size(), 35u) << value;
    EXPECT_EQ(shown.substr(shown.size() - 16), hex + "[62][00][7A]"s) << value;
  }
}

struct TrimCase {
  const char* name;
  Bytes log;
  bool cleared;
};
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

Bytes lines(int count, bool trailingBreak) {
  Bytes text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += "\r\n";
    text += "line";
  }
  if (trailingBreak) text += "\r\n";
  return text;
}

// 2000 lines with a last break hold as many breaks as 2001 lines without one, yet only the second
// is cleared, so counting breaks alone is not enough. Length in bytes does not matter either.
const TrimCase kTrims[] = {
    {"TwoThousandLinesStay", lines(2000, true), false},
    {"TwoThousandLinesWithoutLastBreakStay", lines(2000, false), false},
    {"OneLineMoreIsCleared", lines(2001, false), true},
    {"OneLineMoreWithLastBreakIsCleared", lines(2001, true), true},
    {"OneLongRunningLineStays", Bytes(100000, 'k'), false},
};

class LogTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(LogTrim, ClearsTheLogOnlyAboveTwoThousandLines) {
  Memo log("mmLog");
  log.setText(GetParam().log);
  FormatMonitorData(log, "A");
  EXPECT_EQ(log.text().empty(), GetParam().cleared);
}

INSTANTIATE_TEST_SUITE_P(FormatMonitorData, LogTrim, ::testing::ValuesIn(kTrims),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResetMonitorGrid, LeavesHeadingsAndAddressesOnly) {
  Grid grid("sgMonitor", 3, 12);
  // Junk goes into the heading row and address column too, so the reset has to write those again
  // and not just empty the rest.
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 3; ++column) grid.setCell(column, row, "junk");
  }
  ResetMonitorGrid(grid);
  expectGrid(grid, {});
}

// The same expectation as after a reset, so the two states have to change together.
TEST(ResetMonitorGrid, IsWhatTheWindowShowsAtStart) {
  doubles::TestRig rig;
  rig.start();
  expectGrid(rig.app->form().sgMonitor, {});
}

}  // namespace
}  // namespace lumtor
