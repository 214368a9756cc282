/*
 * Types keys into the communication page one at a time and checks where each one ends up: the
 * bytes written to the fake serial port, the log, and the unfinished line that typedLine() cuts
 * from that log. Some tests first leave a configuration query waiting, because a typed V changes
 * who gets the next reply, and replyFillsTheRs485Box() finds that out by feeding one. The
 * remaining tests cover Escape, a closed port, a failing write and bytes still on their way when
 * the port closes.
 */
#include <cerrno>
#include <string>
#include <vector>

#include "tests/terminal/terminal_fixture.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

struct KeyCase {
  const char* what;
  Bytes typed;
  // One entry per write, so a command sent whole as "L05" would not match {"L", "0", "5"}.
  std::vector<Bytes> writes;
  Bytes log;
  Bytes typedLine;
  bool queryStillWaits;  // a typed "V" takes the next reply away from the query
};

constexpr bool kWaiting = true;
constexpr bool kTypedV = false;

// A configuration query sent before the keys are typed, and the log emptied after it.
void askForTheRs485Speed(TerminalPage& page) {
  page.form().btSTVEL485.click();
  page.form().sbClear.click();
}

// Whether a reply taken off the terminal page still fills the box of that query.
bool replyFillsTheRs485Box(TerminalPage& page) {
  page.form().pcPaginas.userSelect(MainForm::kPageConfiguracao);
  page.rig.serial.arrive("1");
  page.rig.loop.advance(10);
  return page.form().cbSTVEL485.text() == "345 kbps";
}

class KeyTest : public TerminalPage, public ::testing::WithParamInterface<KeyCase> {};

// Traced for "l05d01xab": a line starting with L ends after three keys, giving L05, other lines
// end after four, giving D01X, and AB stays open as the typed line.
TEST_P(KeyTest, TypedKeysGoOutOneByteEachAndAreLoggedByCommand) {
  const KeyCase& c = GetParam();
  openPage();
  askForTheRs485Speed(*this);
  rig.serial.clearWrites();
  type(c.typed);
  EXPECT_EQ(rig.serial.writes(), c.writes);
  EXPECT_EQ(form().mmLog.text(), c.log);
  EXPECT_EQ(typedLine(), c.typedLine);
  EXPECT_EQ(form().mmComunicacao.text(), "") << "typed keys never show in the terminal";
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  // Comes last because it leaves the terminal page and feeds a byte of its own.
  EXPECT_EQ(replyFillsTheRs485Box(*this), c.queryStillWaits);
}

// Literals such as "\x1b" "cd" are split because a hex escape takes in every hex digit that
// follows it, and c and d are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyTest,
    ::testing::Values(
        KeyCase{"clear command ends after three", "l05", {"L", "0", "5"}, "L05\r\n", "", kWaiting},
        KeyCase{"display command ends after four", "t01d", {"T", "0", "1", "D"}, "T01D\r\n", "", kWaiting},
        KeyCase{"identify marks the reply as typed", "v", {"V"}, "V", "V", kTypedV},
        KeyCase{"capital V too", "V", {"V"}, "V", "V", kTypedV},
        KeyCase{"other letters keep the query", "w", {"W"}, "W", "W", kWaiting},
        KeyCase{"L not first waits for four", "al05", {"A", "L", "0", "5"}, "AL05\r\n", "", kWaiting},
        KeyCase{"three without L stay open", "xl0", {"X", "L", "0"}, "XL0", "XL0", kWaiting},
        KeyCase{"lines follow one another", "l05d01xab", {"L", "0", "5", "D", "0", "1", "X", "A", "B"},
                "L05\r\nD01X\r\nAB", "AB", kWaiting},
        KeyCase{"escape clears and sends nothing", "ab\x1b" "cd", {"A", "B", "C", "D"}, "CD", "CD", kWaiting},
        KeyCase{"escape only", "\x1b", {}, "", "", kWaiting},
        KeyCase{"bytes outside a to z unchanged", "\xe9" "1\x7f", {"\xe9", "1", "\x7f"}, "\xe9" "1\x7f",
                "\xe9" "1\x7f", kWaiting}),
    NameFromWhat());

TEST_F(TerminalPage, EveryKeyValueIsSentAsOneByte) {
  openPage();
  for (int value = 0; value < 256; ++value) {
    char key = static_cast<char>(value);
    // Escape writes nothing, so the comparison below would fail for it.
    if (key == '\x1b') continue;
    rig.serial.clearWrites();
    type(Bytes(1, key));
    // Tests the int rather than the char, which may be signed: 0xE9 is 233 here but can be -23 as
    // a char.
    char expected = value >= 'a' && value <= 'z' ? static_cast<char>(value - 'a' + 'A') : key;
    ASSERT_EQ(rig.serial.writes(), std::vector<Bytes>{Bytes(1, expected)}) << "key " << value;
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(TerminalPage, EscapeEmptiesBothMemos) {
  openPage();
  receive("reply");
  type("ab");
  ASSERT_NE(form().mmComunicacao.text(), "");
  rig.serial.clearWrites();
  type("\x1b");
  EXPECT_EQ(form().mmComunicacao.text(), "");
  EXPECT_EQ(form().mmLog.text(), "");
  EXPECT_EQ(typedLine(), "");
  EXPECT_TRUE(rig.serial.writes().empty());
}

TEST_F(TerminalPage, KeysAreSwallowedWhileThePortIsClosed) {
  openPage();
  askForTheRs485Speed(*this);
  type("t0");
  port().ClosePort();
  rig.serial.clearWrites();
  // Even Escape has no effect now: the log still reads T0 afterwards.
  type("v1\x1b");
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_EQ(form().mmLog.text(), "T0");
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  port().OpenPort();
  EXPECT_TRUE(replyFillsTheRs485Box(*this)) << "the swallowed V left the query waiting";
}

TEST_F(TerminalPage, AFailedWriteIsReportedAndLeavesLineAndLogAlone) {
  openPage();
  type("d0");
  rig.serial.writeError = EIO;
  type("1");
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_NE(rig.dialogs.errorReports[0].find("(win error code: 1167)"), std::string::npos);
  EXPECT_EQ(typedLine(), "D0");
  EXPECT_EQ(form().mmLog.text(), "D0");
  rig.serial.writeError = 0;
  // Had the failed 1 been counted, the line would have ended as D011; instead 1 and X complete D0
  // to D01X.
  type("1x");
  EXPECT_EQ(form().mmLog.text(), "D01X\r\n");
}

TEST_F(TerminalPage, ATypedVMarksTheQueryEvenWhenItsWriteFails) {
  openPage();
  askForTheRs485Speed(*this);
  rig.serial.writeError = EIO;
  type("v");
  EXPECT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_EQ(form().mmLog.text(), "");
  rig.serial.writeError = 0;
  EXPECT_FALSE(replyFillsTheRs485Box(*this));
}

TEST_F(TerminalPage, BytesInFlightWhenThePortClosesAreNeverShown) {
  openPage();
  receive("one");
  rig.serial.arrive("two", 5);
  rig.loop.advance(1);
  port().ClosePort();
  // Passes the 5 ms mark at which "two" was due, with the port already closed.
  rig.loop.advance(10);
  receive("three");
  EXPECT_EQ(form().mmComunicacao.text(), "Linha 001 - one\r\n");
  EXPECT_EQ(form().stbStatus.panel(1), "Deconectado");
}

}  // namespace
}  // namespace lumtor::doubles
