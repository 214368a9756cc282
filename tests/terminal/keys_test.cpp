#include <cerrno>
#include <string>
#include <vector>

#include "tests/terminal/terminal_fixture.h"
#include "testing/case_names.h"

namespace lumtor::testing {
namespace {

struct KeyCase {
  const char* what;
  Bytes typed;
  std::vector<Bytes> writes;
  Bytes log;
  Bytes typedLine;
  int queryKind;  // starts at 2, a configuration query still waiting
};

class KeyTest : public TerminalPage, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, TypedKeysGoOutOneByteEachAndAreLoggedByCommand) {
  const KeyCase& c = GetParam();
  openPage();
  vars().QueryKind = 2;
  rig.serial.clearWrites();
  type(c.typed);
  EXPECT_EQ(rig.serial.writes(), c.writes);
  EXPECT_EQ(form().mmLog.text(), c.log);
  EXPECT_EQ(vars().TypedLine, c.typedLine);
  EXPECT_EQ(vars().QueryKind, c.queryKind);
  EXPECT_EQ(form().mmComunicacao.text(), "") << "typed keys never show in the terminal";
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyTest,
    ::testing::Values(
        KeyCase{"clear command ends after three", "l05", {"L", "0", "5"}, "L05\r\n", "", 2},
        KeyCase{"display command ends after four", "t01d", {"T", "0", "1", "D"}, "T01D\r\n", "", 2},
        KeyCase{"identify marks the reply as typed", "v", {"V"}, "V", "V", 9},
        KeyCase{"capital V too", "V", {"V"}, "V", "V", 9},
        KeyCase{"other letters keep the query", "w", {"W"}, "W", "W", 2},
        KeyCase{"L not first waits for four", "al05", {"A", "L", "0", "5"}, "AL05\r\n", "", 2},
        KeyCase{"three without L stay open", "xl0", {"X", "L", "0"}, "XL0", "XL0", 2},
        KeyCase{"lines follow one another", "l05d01xab", {"L", "0", "5", "D", "0", "1", "X", "A", "B"},
                "L05\r\nD01X\r\nAB", "AB", 2},
        KeyCase{"escape clears and sends nothing", "ab\x1b" "cd", {"A", "B", "C", "D"}, "CD", "CD", 2},
        KeyCase{"escape only", "\x1b", {}, "", "", 2},
        KeyCase{"bytes outside a to z unchanged", "\xe9" "1\x7f", {"\xe9", "1", "\x7f"}, "\xe9" "1\x7f",
                "\xe9" "1\x7f", 2}),
    NameFromWhat());

TEST_F(TerminalPage, EveryKeyValueIsSentAsOneByte) {
  openPage();
  for (int value = 0; value < 256; ++value) {
    char key = static_cast<char>(value);
    if (key == '\x1b') continue;
    rig.serial.clearWrites();
    type(Bytes(1, key));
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
  EXPECT_EQ(vars().TypedLine, "");
  EXPECT_TRUE(rig.serial.writes().empty());
}

TEST_F(TerminalPage, KeysAreSwallowedWhileThePortIsClosed) {
  openPage();
  type("t0");
  port().ClosePort();
  vars().QueryKind = 1;
  rig.serial.clearWrites();
  type("v1\x1b");
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_EQ(form().mmLog.text(), "T0");
  EXPECT_EQ(vars().TypedLine, "T0");
  EXPECT_EQ(vars().QueryKind, 1);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(TerminalPage, AFailedWriteIsReportedAndLeavesLineAndLogAlone) {
  openPage();
  type("d0");
  rig.serial.writeError = EIO;
  type("1");
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_NE(rig.dialogs.errorReports[0].find("(win error code: " + std::to_string(EIO) + ")"), std::string::npos);
  EXPECT_EQ(vars().TypedLine, "D0");
  EXPECT_EQ(form().mmLog.text(), "D0");
  rig.serial.writeError = 0;
  type("1x");
  EXPECT_EQ(form().mmLog.text(), "D01X\r\n");
}

TEST_F(TerminalPage, ATypedVMarksTheQueryEvenWhenItsWriteFails) {
  openPage();
  vars().QueryKind = 3;
  rig.serial.writeError = EIO;
  type("v");
  EXPECT_EQ(vars().QueryKind, 9);
  EXPECT_EQ(rig.dialogs.errorReports.size(), 1u);
  EXPECT_EQ(form().mmLog.text(), "");
}

TEST_F(TerminalPage, BytesInFlightWhenThePortClosesAreNeverShown) {
  openPage();
  receive("one");
  rig.serial.arrive("two", 5);
  rig.loop.advance(1);
  port().ClosePort();
  rig.loop.advance(10);
  receive("three");
  EXPECT_EQ(form().mmComunicacao.text(), "Linha 001 - one\r\n");
  EXPECT_EQ(form().StatusBar1.panel(1), "Deconectado");
}

}  // namespace
}  // namespace lumtor::testing
