// What one tick of test mode makes of the bytes waiting from the switcher: the monitor grid, the
// commands echoed to the terminals, the poll, the key log and the bytes left for later.
#include <ostream>
#include <string>
#include <vector>

#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

using namespace std::string_literals;

const Bytes kBack("\x10");  // the cursor-back byte of the echo for a backspace

Bytes spaces(int count) { return Bytes(static_cast<std::size_t>(count), ' '); }

struct StreamCase {
  const char* name;
  Bytes arriving;
  std::vector<Bytes> writes;   // in order: the tick's echoes in one write, then the poll (if any)
  std::vector<GridRow> grid;   // rows that differ from a reset grid
  Bytes probeEcho;             // the echo when "5K" arrives for the next tick: bytes left behind
                               // for later make an event with it
  Bytes logAfter;              // the log, starting from "xyz", with "Log de entrada" ticked
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

const StreamCase kStreams[] = {
    {"StatusOnGoesToRowOfItsAddressAndLetsThePollFollow", kEscape + "03\x01", {"T01"},
     {{3, "ON", ""}}, "", "xyz"},
    {"AnyNonZeroStatusIsOn", kEscape + "10\xff", {"T01"}, {{10, "ON", ""}}, "", "xyz"},
    {"StatusOffEmptiesTheDataCell", "03A"s + kEscape + "03\x00"s,
     {"D03A" + kFill, "T01"}, {{3, "OFF", ""}}, "", "xyzA"},
    {"KeyIsEchoedAndShown", "05A", {"D05A" + kFill},
     {{5, "", "A" + spaces(30) + "[41]"}}, "", "xyzA"},
    {"EnterIsShownAsCr", "05\x0d", {"D05C" + kFill + "D05r" + kFill},
     {{5, "", "\x0d" + spaces(30) + "[0D]"}}, "", "xyzCr"},
    {"BackspaceGoesBackWritesASpaceAndGoesBack", "07\x08",
     {"O07" + kBack + kFill + "D07 " + kFill + "O07" + kBack + kFill},
     {{7, "", "\x08" + spaces(30) + "[08]"}}, "", "xy"},
    {"DeleteClearsTheDisplay", "07\x7f", {"L07" + kFill},
     {{7, "", "\x7f" + spaces(30) + "[7F]"}}, "", ""},
    {"EscapeKeyClearsTheDisplay", "07" + kEscape, {"L07" + kFill},
     {{7, "", kEscape + spaces(30) + "[1B]"}}, "", ""},
    {"NulKeyIsSentAsItsByteAndShownAsHash0", "01\x00"s, {"D01\x00"s + kFill},
     {{1, "", "#0" + spaces(29) + "[00]"}}, "", "xyz\x00"s},
    {"HighByteKeyIsSentUnchanged", "02\xe7", {"D02\xe7" + kFill},
     {{2, "", "\xe7" + spaces(30) + "[E7]"}}, "", "xyz\xe7"},
    {"KeyShowsTheBytesBehindItThatAreThenReadAsTheirOwnEvent", "05A" + kEscape + "06\x01",
     {"D05A" + kFill, "T01"},
     {{5, "", "A" + kEscape + "06" + spaces(15) + "[41][1B][30][36]"}, {6, "ON", ""}}, "", "xyzA"},
    {"SeveralKeysInOneTickAreAllEchoedInOrder", "01a02b01c",
     {"D01a" + kFill + "D02b" + kFill + "D01c" + kFill},
     {{1, "", "c" + spaces(30) + "[63]"}, {2, "", "b01c" + spaces(15) + "[62][30][31][63]"}}, "",
     "xyzabc"},
    {"EscWithOnlyTwoBytesBehindItIsDroppedAlone", kEscape + "03", {}, {}, "D035" + kFill, "xyz"},
    {"ThreeDigitsAreAKeyOfTheirOwn", "1234", {"D123" + kFill}, {}, "D45K" + kFill, "xyz3"},
    {"KeyWithUnreadableAddressCostsOnlyItsFirstByte", "5x0", {}, {}, "D0" "5K" + kFill, "xyz"},
    {"NoiseIsDroppedDownToItsLastTwoBytes", "xyz!1", {}, {}, "D15K" + kFill, "xyz"},
    // The answer is lost with its unreadable address, but it is an answer: the next poll follows.
    {"StatusWithBlankInItsAddressIsLostButLetsThePollFollow", kEscape + " 5\x01" + "05A",
     {"D05A" + kFill, "T01"}, {{5, "", "A" + spaces(30) + "[41]"}}, "", "xyzA"},
    {"StatusWithSignedAddressIsLostButLetsThePollFollow", kEscape + "-5\x01", {"T01"}, {}, "", "xyz"},
    {"StatusWithHexAddressIsLostButLetsThePollFollow", kEscape + "$A\x01" + kEscape + "x5\x01", {"T01"}, {}, "",
     "xyz"},
    {"StatusBehindALoneEscIsLostButLetsThePollFollow", kEscape + kEscape + "03\x01", {"T01"}, {}, "",
     "xyz"},
    {"StatusOfAnUnpolledAddressLeavesTheGridButLetsThePollFollow", kEscape + "42\x01", {"T01"}, {},
     "", "xyz"},
    {"KeyOfAnUnpolledAddressIsEchoedButNotShown", "42A", {"D42A" + kFill}, {}, "", "xyzA"},
    {"StatusOffOfAnUnpolledAddressLeavesTheGrid", "10A"s + kEscape + "99\x00"s,
     {"D10A" + kFill, "T01"}, {{10, "", "A" + kEscape + "99" + spaces(15) + "[41][1B][39][39]"}}, "",
     "xyzA"},
    {"TwoAnswersInOneTickStillSendOnePoll", kEscape + "00\x01" + kEscape + "01\x00"s, {"T01"},
     {{0, "ON", ""}, {1, "OFF", ""}}, "", "xyz"},
};

class EventStream : public TestModeRunning, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(EventStream, WithoutTheLogMirror) {
  const StreamCase& c = GetParam();
  passFirstTick();
  form().mmLog.setText("xyz");
  receiveAndTick(c.arriving);
  EXPECT_EQ(rig.serial.writes(), c.writes);
  expectGrid(form().sgMonitor, c.grid);
  EXPECT_EQ(form().mmLog.text(), "xyz");
  EXPECT_TRUE(rig.ticking("tmPrograma"));

  rig.serial.clearWrites();
  receiveAndTick("5K");
  const std::vector<Bytes>& later = rig.serial.writes();
  EXPECT_EQ(!later.empty() && later[0][0] == 'D' ? later[0] : Bytes(), c.probeEcho);
}

TEST_P(EventStream, WithTheLogMirror) {
  const StreamCase& c = GetParam();
  passFirstTick();
  form().cbLogEntrada.setChecked(true);
  form().mmLog.setText("xyz");
  receiveAndTick(c.arriving);
  EXPECT_EQ(rig.serial.writes(), c.writes);
  EXPECT_EQ(form().mmLog.text(), c.logAfter);
}

// The mirror never breaks a line: the log's bound counts the rows its running text wraps onto.
TEST_F(TestModeRunning, TheMirrorsRunningLineIsClearedOncePastTwoThousandRows) {
  passFirstTick();
  form().cbLogEntrada.setChecked(true);
  const Bytes full(2000 * MainForm::kLogRowWidth, 'k');
  form().mmLog.setText(full);
  receiveAndTick("00A");
  EXPECT_EQ(form().mmLog.text(), full + "A") << "2000 rows are not over the bound";
  receiveAndTick("00B");
  EXPECT_EQ(form().mmLog.text(), "B");
}

INSTANTIATE_TEST_SUITE_P(TestMode, EventStream, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// The selected terminal follows a terminal coming on line only while it is itself off line.
struct SelectionCase {
  const char* name;
  Bytes arriving;
  Bytes selectedAfter;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

const SelectionCase kSelections[] = {
    {"MovesWhenTheSelectedShowsOff", kEscape + "00\x00"s + kEscape + "04\x01", "04"},
    {"StaysWhenTheSelectedShowsOn", kEscape + "00\x01" + kEscape + "04\x01", "00"},
    {"StaysWhenTheSelectedHasNotAnswered", kEscape + "04\x01", "00"},
    {"StaysWhenTheOtherGoesOff", kEscape + "00\x00"s + kEscape + "04\x00"s, "00"},
    {"StaysForAnUnpolledAddress", kEscape + "00\x00"s + kEscape + "55\x01", "00"},
    {"MovesToTheFirstThatComesOnLine", kEscape + "00\x00"s + kEscape + "02\x01" + kEscape + "09\x01", "02"},
};

class Selection : public TestModeRunning, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, AfterStatusEvents) {
  passFirstTick();
  receiveAndTick(GetParam().arriving);
  EXPECT_EQ(form().lbTERM.caption(), GetParam().selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(TestMode, Selection, ::testing::ValuesIn(kSelections),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumtor
