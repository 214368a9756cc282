/*
 * Tests the Memo's running counts of lines and wrapped rows, its text after edits, and the edit
 * notices a view relies on. linesOf and rowsOf work the counts out from a whole string,
 * independently of the Memo, and serve as the yardstick for the long mixed run. The tables
 * describe edits as Steps, which apply() turns into Memo calls in order. The last test follows the
 * edited and changed signals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/controls.h"
#include "testing/case_names.h"

namespace lumtor {
namespace {

// Lines as the platform's memo counts them, straight from the text: CR, LF and CR LF each end a
// line, and a final break does not start another.
int linesOf(const Bytes& text) {
  int lines = 0;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++lines;
      open = false;
      // Steps over the LF of a pair so that CR LF counts once: "a\r\nb" gives 2, while "a\n\rb"
      // gives 3.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      open = true;
    }
  }
  // Characters after the last break form a line that no break has counted yet.
  return lines + (open ? 1 : 0);
}

// Rows as a memo `width` characters wide shows the text: each line takes one row for every
// `width` characters or part of them, an empty line one row.
int rowsOf(const Bytes& text, int width) {
  int rows = 0;
  std::size_t length = 0;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Rounds up: 7 characters at width 5 give (7 + 4) / 5 = 2 rows. An empty line would come out
      // as 0, so it is set to 1.
      rows += length == 0 ? 1 : static_cast<int>((length + width - 1) / width);
      length = 0;
      open = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      ++length;
      open = true;
    }
  }
  return rows + (open ? static_cast<int>((length + width - 1) / width) : 0);
}

enum class Op { Append, Top, Line, Set, RemoveLast };

struct Step {
  Op op;
  // Not used by RemoveLast, whose steps pass an empty string.
  Bytes piece;
};

struct MemoCase {
  const char* what;
  std::vector<Step> steps;
  Bytes text;
  int lines;
};

void apply(Memo& memo, const Step& step) {
  switch (step.op) {
    case Op::Append: memo.appendText(step.piece); break;
    case Op::Top: memo.insertLineAtTop(step.piece); break;
    case Op::Line: memo.addLine(step.piece); break;
    case Op::Set: memo.setText(step.piece); break;
    case Op::RemoveLast: memo.removeLastCharacter(); break;
  }
}

class MemoEditTest : public ::testing::TestWithParam<MemoCase> {};

// The line count is kept up to date piece by piece; each case is a seam where it could slip.
TEST_P(MemoEditTest, TextAndLineCountAfterEdits) {
  const MemoCase& c = GetParam();
  Memo memo("m");
  for (const Step& step : c.steps) apply(memo, step);
  // The count is compared before text() is called, so it has to be right without the text having
  // been read.
  EXPECT_EQ(memo.lineCount(), c.lines);
  EXPECT_EQ(memo.text(), c.text);
  EXPECT_EQ(memo.lineCount(), c.lines) << "reading the text changes nothing";
}

// A piece put at the top gets its own CR LF: "a\r" becomes "a\r\r\n", and with "\n" appended the
// breaks are CR, CR LF and LF, three lines. Removing takes one character, not a whole break, so
// "ab\r\n" needs two removals to become "ab". Its line count stays 1 throughout, first ended by a
// break and then open.
INSTANTIATE_TEST_SUITE_P(
    Seams, MemoEditTest,
    ::testing::Values(
        MemoCase{"CR then LF appended make one break", {{Op::Append, "a\r"}, {Op::Append, "\nb"}}, "a\r\nb", 2},
        MemoCase{"LF then CR are two breaks", {{Op::Append, "a\n"}, {Op::Append, "\rb"}}, "a\n\rb", 3},
        MemoCase{"top line before text starting with LF", {{Op::Append, "\nx"}, {Op::Top, "t"}}, "t\r\n\nx", 3},
        MemoCase{"top lines stack newest first",
                 {{Op::Top, "1"}, {Op::Top, "2\r\n3"}, {Op::Append, "z"}},
                 "2\r\n3\r\n1\r\nz", 4},
        MemoCase{"append after top lines only", {{Op::Top, "a\r"}, {Op::Append, "\n"}}, "a\r\r\n\n", 3},
        MemoCase{"removing the LF of a pair keeps the break", {{Op::Append, "a\r\n"}, {Op::RemoveLast, ""}}, "a\r", 1},
        MemoCase{"removing a lone LF", {{Op::Append, "a\nb\n"}, {Op::RemoveLast, ""}}, "a\nb", 2},
        MemoCase{"removing from top lines", {{Op::Top, "ab"}, {Op::RemoveLast, ""}, {Op::RemoveLast, ""}}, "ab", 1},
        MemoCase{"set replaces top lines", {{Op::Top, "x"}, {Op::Set, "y\r\nz"}}, "y\r\nz", 2},
        MemoCase{"add line after top lines", {{Op::Top, "x"}, {Op::Line, "y"}}, "x\r\ny\r\n", 2},
        MemoCase{"add line breaks an open line", {{Op::Append, "x"}, {Op::Line, "y"}}, "x\r\ny\r\n", 2},
        MemoCase{"cleared", {{Op::Top, "x"}, {Op::Append, "y"}, {Op::Set, ""}}, "", 0}),
    doubles::NameFromWhat());

struct RowCase {
  const char* what;
  int width;
  std::vector<Step> steps;
  int rows;
};

class MemoRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(MemoRowTest, LongLinesTakeOneRowPerWidth) {
  const RowCase& c = GetParam();
  Memo memo("m");
  // The width is set before the edits, so the rows are counted piece by piece as the text comes
  // in.
  memo.setRowWidth(c.width);
  for (const Step& step : c.steps) apply(memo, step);
  EXPECT_EQ(memo.rowCount(), c.rows);
}

// At width 5, "abcdefg" with "stu" appended is one line of 10 characters, 2 rows, and the 11
// characters at the top take 3, making 5. In the joining case four removals take "hij" and the
// break, so "xyz" continues "abcdefg": 10 characters, 2 rows and not 3.
INSTANTIATE_TEST_SUITE_P(
    Widths, MemoRowTest,
    ::testing::Values(
        RowCase{"a running line of exactly 2000 rows", 50, {{Op::Append, Bytes(100000, 'k')}}, 2000},
        RowCase{"one character more wraps once more", 50, {{Op::Append, Bytes(100000, 'k')}, {Op::Append, "k"}}, 2001},
        RowCase{"no width never wraps", 0, {{Op::Append, Bytes(100000, 'k')}}, 1},
        RowCase{"ended and open lines", 5, {{Op::Append, "abcdef\r"}, {Op::Append, "\nxy"}}, 3},
        RowCase{"empty lines take a row", 5, {{Op::Append, "\r\n\r\nabcdefghijk"}}, 5},
        RowCase{"top lines leave the open line alone",
                5, {{Op::Append, "abcdefg"}, {Op::Top, "hijklmnopqr"}, {Op::Append, "stu"}}, 5},
        RowCase{"removing a break joins the last line again",
                5, {{Op::Append, "abcdefg\nhij"}, {Op::RemoveLast, ""}, {Op::RemoveLast, ""}, {Op::RemoveLast, ""},
                    {Op::RemoveLast, ""}, {Op::Append, "xyz"}}, 2},
        RowCase{"a new text is counted afresh", 5, {{Op::Append, Bytes(99, 'k')}, {Op::Set, "abcdefghijk"}}, 3}),
    doubles::NameFromWhat());

TEST(MemoTest, RowWidthSetLaterCountsTheTextAlreadyThere) {
  Memo memo("m");
  memo.appendText("abcdefghijk\r\nxy");
  memo.setRowWidth(5);
  // The 11 characters take 3 rows and "xy" takes 1; without a width it is one row for each line.
  EXPECT_EQ(memo.rowCount(), 4);
  memo.setRowWidth(0);
  EXPECT_EQ(memo.rowCount(), 2);
}

// A long mixed run of edits, checked against a plain string after every step.
TEST(MemoTest, LongRunOfEditsMatchesAPlainString) {
  // Half of the alphabet is line breaks, so a CR and its LF often land in different pieces.
  const Bytes alphabet = "ab\r\n";
  // A fixed seed makes each run the same, so a reported step number can be reached again. Adding
  // or removing one draw changes everything after it.
  std::uint32_t seed = 12345;
  auto next = [&] {
    // The unsigned product wraps by definition. The result is taken from the upper bits, because
    // the low bits of such a generator repeat after a short period.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  Memo memo("m");
  memo.setRowWidth(3);
  Bytes expected;
  for (int i = 0; i < 3000; ++i) {
    Bytes piece;
    // n is drawn once, so a piece has 0 to 4 characters, and empty pieces are tried as well.
    for (unsigned n = next() % 5; n > 0; --n) piece += alphabet[next() % alphabet.size()];
    // Half of the draws append and two in ten insert at the top (0 and the default, 9). Replacing
    // the text needs a second draw and happens about once in 200 steps, so the text can grow long
    // in between.
    switch (next() % 10) {
      case 0: memo.insertLineAtTop(piece); expected.insert(0, piece + "\r\n"); break;
      case 1: case 2: case 3: case 4: case 5: memo.appendText(piece); expected += piece; break;
      case 6: memo.addLine(piece);
        // Mirrors addLine: a line still open is ended before the new one is added.
        if (!expected.empty() && expected.back() != '\r' && expected.back() != '\n') expected += "\r\n";
        expected += piece + "\r\n";
        break;
      // Removing from an empty memo must do nothing; the string needs the guard, since pop_back on
      // an empty one is undefined.
      case 7: memo.removeLastCharacter(); if (!expected.empty()) expected.pop_back(); break;
      case 8: if (next() % 20 == 0) { memo.setText(piece); expected = piece; } break;
      default: memo.insertLineAtTop(piece); expected.insert(0, piece + "\r\n"); break;
    }
    // ASSERT ends the run at the first wrong step, as an error in a running count would carry on
    // into the later ones.
    ASSERT_EQ(memo.lineCount(), linesOf(expected)) << "step " << i;
    ASSERT_EQ(memo.rowCount(), rowsOf(expected, 3)) << "step " << i;
    // Reading the text seldom lets the counts run through 96 edits without a full read in between.
    if (i % 97 == 0) {
      ASSERT_EQ(memo.text(), expected) << "step " << i;
    }
  }
  EXPECT_EQ(memo.text(), expected);
}

TEST(MemoTest, ChangesTellTheViewWhatWasAdded) {
  Memo memo("m");
  std::vector<std::pair<Memo::Edit, Bytes>> edits;
  memo.edited.subscribe([&](Memo::Edit edit, const Bytes& piece) { edits.emplace_back(edit, piece); });
  int stateChanges = 0;
  memo.changed.subscribe([&] { ++stateChanges; });

  memo.appendText("ab\r");
  memo.appendText("\ncd");  // its LF only completes the pair: no new line for a view to show
  memo.insertLineAtTop("top");
  // Reported as Replaced with an empty piece, so a view has to fetch the new text from the memo.
  memo.setText("x");
  // Takes the last character there is, so it is reported as Cleared and not as a removal.
  memo.removeLastCharacter();
  memo.addLine("y");
  memo.removeLastCharacter();  // the LF of a pair: the CR still ends the line
  // With the LF already gone, taking the CR removes the break itself, and now the notice carries
  // "\r".
  memo.removeLastCharacter();
  // Continues the open line "y", giving "yz\n"; the two removals that follow leave "y" for clear()
  // to report.
  memo.appendText("z\n");
  memo.removeLastCharacter();  // a lone LF is a line break of its own
  memo.removeLastCharacter();
  memo.clear();
  // Raises changed but not edited, which is why it has no entry in the list below.
  memo.setFocus();

  using E = Memo::Edit;
  std::vector<std::pair<Memo::Edit, Bytes>> expected = {
      {E::Appended, "ab\r"},
      {E::Appended, "cd"},
      {E::InsertedAtTop, "top\r\n"},
      {E::Replaced, ""},
      {E::Cleared, ""},
      {E::Appended, "y\r\n"},
      {E::LastCharacterRemoved, ""},
      {E::LastCharacterRemoved, "\r"},
      {E::Appended, "z\n"},
      {E::LastCharacterRemoved, "\n"},
      {E::LastCharacterRemoved, "z"},
      {E::Cleared, ""}};
  EXPECT_EQ(edits, expected);
  EXPECT_EQ(stateChanges, 1) << "only the focus request is a change of the control itself";
}

}  // namespace
}  // namespace lumtor
