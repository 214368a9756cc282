/*
 * Opens the terminal page with a given set of boxes, feeds it received bytes and compares the text
 * of the memo. New text goes in at the top or is appended at the end, with an optional line number
 * and an optional list of byte values. The memo is the state that ties the tests together: its
 * line count gives the next number and decides whether the next reception clears it first. The
 * boxes therefore have to be set before the first bytes arrive, and the order of receptions
 * matters.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tests/terminal/terminal_fixture.h"
#include "testing/case_names.h"

namespace lumtor::doubles {
namespace {

using namespace std::string_literals;

struct DisplayCase {
  const char* what;
  // `add` puts each reception on a line of its own at the top, otherwise it is appended. `numbers`
  // has an effect only together with `add`. `hexa` lists the byte values, which are decimal in
  // spite of the name.
  bool add, numbers, hexa;
  std::vector<Bytes> chunks;
  Bytes expected;  // the memo's whole text afterwards
};

class DisplayTest : public TerminalPage, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTest, EachChunkIsShownByTheBoxesRules) {
  const DisplayCase& c = GetParam();
  openPage(c.add, c.numbers, c.hexa);
  for (const Bytes& chunk : c.chunks) receive(chunk);
  EXPECT_EQ(form().mmComunicacao.text(), c.expected);
}

// A NUL is shown as "#0", and the values are those of the shown text, hence [35][48] where it
// stood. Numbers come from the memo's line count: "V3.0" and "OK" take two lines, so the next
// reception is 003. The `s` suffix keeps literals with a NUL at full length.
INSTANTIATE_TEST_SUITE_P(
    Boxes, DisplayTest,
    ::testing::Values(
        DisplayCase{"numbered with values", true, true, true, {"A\0B"s},
                    "Linha 001 - A#0B\t\t[65][35][48][66]\r\n"},
        DisplayCase{"plain line", true, false, false, {"A\0B"s}, "A#0B\r\n"},
        DisplayCase{"values without number", true, false, true, {"\x05\xC8\xFF"s},
                    "\x05\xC8\xFF\t\t[05][200][255]\r\n"s},
        DisplayCase{"newest first, highest number", true, true, false, {"1", "2", "3"},
                    "Linha 003 - 3\r\nLinha 002 - 2\r\nLinha 001 - 1\r\n"},
        DisplayCase{"unnumbered newest first", true, false, false, {"1", "2"}, "2\r\n1\r\n"},
        DisplayCase{"line breaks split the chunk and count for the next number", true, true, false,
                    {"V3.0\r\nOK", "x"}, "Linha 003 - x\r\nLinha 001 - V3.0\r\nOK\r\n"},
        DisplayCase{"appended without breaks", false, true, false, {"ab", "cd", "e"}, "abcde"},
        DisplayCase{"appended with values", false, false, true, {"a\0"s, "b"},
                    "a#0\t\t[97][35][48]b\t\t[98]"},
        DisplayCase{"appended breaks are the chunk's own", false, false, true, {"\r\n", "z"},
                    "\r\n\t\t[13][10]z\t\t[122]"},
        DisplayCase{"a lone NUL", true, false, true, {"\0"s}, "#0\t\t[35][48]\r\n"}),
    NameFromWhat());

// How many lines the memo holds before a reception decides whether it is cleared first.
struct ClearCase {
  const char* what;
  bool add;
  // The count is tested before the new text goes in, so 29 lines may grow to 30 without being
  // cleared.
  int linesBefore;   // made by one reception carrying linesBefore - 1 line breaks
  bool cleared;
};

class ThirtyLinesTest : public TerminalPage, public ::testing::WithParamInterface<ClearCase> {};

// The filler is one reception, so the memo reaches the wanted count without passing the limit
// check on the way. The ASSERT confirms that start, as the result means nothing from another
// count.
TEST_P(ThirtyLinesTest, ThirtyLinesOrMoreClearTheMemo) {
  const ClearCase& c = GetParam();
  openPage(c.add, false, false);
  Bytes filler = "x";
  for (int i = 1; i < c.linesBefore; ++i) filler += "\r\nx";
  receive(filler);
  ASSERT_EQ(form().mmComunicacao.lineCount(), c.linesBefore);
  receive("new");
  Memo& memo = form().mmComunicacao;
  if (c.cleared) {
    EXPECT_EQ(memo.text(), c.add ? "new\r\n" : "new");
  } else {
    // An inserted reception brings a line of its own, while an appended "new" only lengthens the
    // last line.
    EXPECT_EQ(memo.lineCount(), c.add ? c.linesBefore + 1 : c.linesBefore);
  }
}

// The cases lie on both sides of 30, and 45 shows that the rule is "at least 30" and not "exactly
// 30".
INSTANTIATE_TEST_SUITE_P(Counts, ThirtyLinesTest,
                         ::testing::Values(ClearCase{"inserted29", true, 29, false},
                                           ClearCase{"inserted30", true, 30, true},
                                           ClearCase{"inserted31", true, 31, true},
                                           ClearCase{"appended29", false, 29, false},
                                           ClearCase{"appended30", false, 30, true},
                                           ClearCase{"appended31", false, 31, true},
                                           ClearCase{"appended45", false, 45, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The remainder keeps each reception to one character, so the thirtieth shows "0". The next one
// finds 30 lines, clears them and is numbered from an empty memo.
TEST_F(TerminalPage, NumberingRestartsAtOneAfterThirtyReceptions) {
  openPage(true, true, false);
  for (int i = 1; i <= 30; ++i) receive(std::to_string(i % 10));
  ASSERT_EQ(form().mmComunicacao.lines().front(), "Linha 030 - 0");
  receive("z");
  EXPECT_EQ(form().mmComunicacao.text(), "Linha 001 - z\r\n");
}

TEST_F(TerminalPage, AChunkThatCarriesTheMemoPastThirtyStillLetsTheNextReceptionClearIt) {
  openPage(true, true, false);
  for (int i = 0; i < 29; ++i) receive("a");
  receive("b\r\nc\r\nd\r\ne");  // 29 + 4 = 33 lines: the exact count of 30 is never seen
  Memo& memo = form().mmComunicacao;
  ASSERT_EQ(memo.lineCount(), 33);
  // The number comes from the 29 lines there before the chunk, not from the 33 after it.
  EXPECT_EQ(memo.lines().front(), "Linha 030 - b");
  receive("f");
  EXPECT_EQ(memo.text(), "Linha 001 - f\r\n");
  // And it keeps holding on a long stream of such receptions.
  for (int i = 0; i < 200; ++i) {
    receive("g\r\nh\r\ni");
    // At most 29 lines can survive the check and each reception adds three, so 32 is the highest
    // count possible.
    ASSERT_LE(memo.lineCount(), 29 + 3) << "after reception " << i;
  }
}

TEST_F(TerminalPage, EveryByteValueIsShownWithItsDecimalValue) {
  openPage(false, false, true);
  Bytes chunk;
  for (int value = 0; value < 256; ++value) chunk += static_cast<char>(value);
  receive(chunk);
  // The NUL becomes two characters, so the shown text has 257 bytes and the value list 257
  // entries.
  Bytes text = "#0" + chunk.substr(1);
  Bytes values;
  // Unsigned, or bytes above 127 would come out negative where char is signed.
  for (unsigned char byte : text) {
    char number[8];
    // At least two digits, so 5 is written as [05] and 200 as [200].
    std::snprintf(number, sizeof number, "[%2.2d]", byte);
    values += number;
  }
  EXPECT_EQ(form().mmComunicacao.text(), text + "\t\t" + values);
}

// Both pieces are on the line before the loop runs, so they are read together and take one number.
TEST_F(TerminalPage, ChunksArrivingTogetherAreShownAsOneReception) {
  openPage(true, true, false);
  rig.serial.arrive("ab");
  rig.serial.arrive("cd");
  rig.loop.advance(1);
  EXPECT_EQ(form().mmComunicacao.text(), "Linha 001 - abcd\r\n");
}

// The page is left before the bytes arrive, so they must be neither shown nor kept in the memo.
TEST_F(TerminalPage, ReceptionsOnOtherPagesDoNotReachTheMemo) {
  openPage();
  selectPage(MainForm::kPagePorta);
  receive("late");
  EXPECT_EQ(form().mmComunicacao.text(), "");
}

}  // namespace
}  // namespace lumtor::doubles
