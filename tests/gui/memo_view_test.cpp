// A memo widget follows its model's text through appends, top insertions, removals and resets,
// applying what changed once per display frame, and keeps no paragraph much longer than its
// block limit without moving a row of what word wrap shows.
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qt/bindings.h"
#include "qt/memo_widget.h"
#include "testing/case_names.h"
#include "testing/recording_platform.h"
#include "tests/gui/gui_app.h"

namespace lumtor::qt_ui {
namespace {

struct MemoCase {
  const char* what;
  std::function<void(Memo&)> steps;
  const char* shown;  // the widget's plain text, UTF-8
};

std::ostream& operator<<(std::ostream& out, const MemoCase& c) { return out << c.what; }

// A memo model bound to its widget.
class BoundMemo : public doubles::WithGuiApp {
 protected:
  BoundMemo() : dispatcher(dialogs), binder(dispatcher) { binder.bind(&widget, memo); }
  lumtor::doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher;
  ViewBinder binder;
  MemoWidget widget;
  Memo memo{"mmLog"};
};

class MemoView : public BoundMemo, public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoView, ShowsTheModelsText) {
  GetParam().steps(memo);
  binder.flush();
  EXPECT_EQ(widget.toPlainText().toStdString(), GetParam().shown);
  // However it got there, the widget holds what a fresh view of the model would hold.
  EXPECT_EQ(widget.shownText(), memoText(memo.text()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MemoView,
    ::testing::Values(
        MemoCase{"lines added", [](Memo& m) { m.addLine("um"); m.addLine("dois"); }, "um\ndois\n"},
        MemoCase{"text appended without breaks",
                 [](Memo& m) { m.appendText("T"); m.appendText("0"); m.appendText("1"); }, "T01"},
        MemoCase{"line added after loose text", [](Memo& m) { m.appendText("ab"); m.addLine("cd"); }, "ab\ncd\n"},
        MemoCase{"lines inserted at the top",
                 [](Memo& m) {
                   m.insertLineAtTop("Linha 001 - 1");
                   m.insertLineAtTop("Linha 002 - 2");
                 },
                 "Linha 002 - 2\nLinha 001 - 1\n"},
        MemoCase{"break inside an inserted chunk", [](Memo& m) { m.insertLineAtTop("a\r\nb"); }, "a\nb\n"},
        MemoCase{"CR LF split over two appends", [](Memo& m) { m.appendText("a\r"); m.appendText("\nb"); }, "a\nb"},
        MemoCase{"lone CR and lone LF", [](Memo& m) { m.appendText("a\rb\nc"); }, "a\nb\nc"},
        MemoCase{"whole text replaced", [](Memo& m) { m.addLine("velho"); m.setText("novo\r\n"); }, "novo\n"},
        MemoCase{"cleared", [](Memo& m) { m.addLine("x"); m.clear(); }, ""},
        MemoCase{"last character removed", [](Memo& m) { m.appendText("abc"); m.removeLastCharacter(); }, "ab"},
        MemoCase{"Windows-1252 text", [](Memo& m) { m.addLine("Configura\xE7\xE3o \x80"); }, "Configuração €\n"},
        MemoCase{"focus and enabled changes after an append",
                 [](Memo& m) {
                   m.appendText("x");
                   m.setFocus();
                   m.setEnabled(false);
                   m.setVisible(false);
                   m.setVisible(true);
                 },
                 "x"},
        MemoCase{"append after a top insertion",
                 [](Memo& m) {
                   m.insertLineAtTop("topo");
                   m.appendText("fim");
                 },
                 "topo\nfim"},
        MemoCase{"cleared, then lines inserted at the top",
                 [](Memo& m) {
                   for (const char* line : {"a", "b", "c"}) m.insertLineAtTop(line);
                   m.clear();
                   m.insertLineAtTop("d");
                   m.insertLineAtTop("e");
                 },
                 "e\nd\n"},
        MemoCase{"replaced, then appended and inserted",
                 [](Memo& m) {
                   m.appendText("velho");
                   m.setText("novo");
                   m.appendText("+");
                   m.insertLineAtTop("topo");
                 },
                 "topo\nnovo+"},
        MemoCase{"cleared, then appended", [](Memo& m) { m.addLine("x"); m.clear(); m.appendText("y"); }, "y"}));

// Changes spread over several frames: each frame applies its own on top of what is shown.
struct FramesCase {
  const char* what;
  std::vector<std::function<void(Memo&)>> frames;
  const char* shown;
};

std::ostream& operator<<(std::ostream& out, const FramesCase& c) { return out << c.what; }

class MemoFrames : public BoundMemo, public ::testing::TestWithParam<FramesCase> {};

TEST_P(MemoFrames, EachFrameBuildsOnTheLast) {
  for (const auto& frame : GetParam().frames) {
    frame(memo);
    binder.flush();
  }
  EXPECT_EQ(widget.toPlainText().toStdString(), GetParam().shown);
  EXPECT_EQ(widget.shownText(), memoText(memo.text()));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MemoFrames,
    ::testing::Values(
        FramesCase{"CR LF split over two frames", {[](Memo& m) { m.appendText("a\r"); }, [](Memo& m) { m.appendText("\nb"); }},
                   "a\nb"},
        FramesCase{"top insertions in two frames",
                   {[](Memo& m) { m.insertLineAtTop("1"); }, [](Memo& m) { m.insertLineAtTop("2"); m.insertLineAtTop("3"); }},
                   "3\n2\n1\n"},
        FramesCase{"cleared in a later frame", {[](Memo& m) { m.addLine("x"); }, [](Memo& m) { m.clear(); m.addLine("y"); }},
                   "y\n"},
        FramesCase{"a frame that changes nothing", {[](Memo& m) { m.appendText("x"); }, [](Memo&) {}}, "x"},
        FramesCase{"last character removed from an earlier frame's text",
                   {[](Memo& m) { m.appendText("abc"); }, [](Memo& m) { m.removeLastCharacter(); m.appendText("d"); }},
                   "abd"}));

// The fixture's memo and binder, with widgets of the test's own where it needs them.
class MemoViewBinding : public BoundMemo, public ::testing::Test {};

TEST_F(MemoViewBinding, AMemoBoundWithTextShowsItAndFollowsFromThere) {
  MemoWidget later;
  memo.appendText("antes\r");
  binder.bind(&later, memo);
  memo.appendText("\ndepois");
  memo.insertLineAtTop("topo");
  binder.flush();
  EXPECT_EQ(later.toPlainText(), QStringLiteral("topo\nantes\ndepois"));
}

TEST_F(MemoViewBinding, AppendsDoNotRebuildTheDocument) {
  memo.addLine("primeira");
  binder.flush();
  int resets = 0, changes = 0;
  QObject::connect(widget.document(), &QTextDocument::contentsChange, [&](int position, int removed, int) {
    ++changes;
    if (position == 0 && removed > 0) ++resets;
  });
  for (int i = 0; i < 200; ++i) memo.addLine("linha");
  EXPECT_EQ(changes, 0) << "nothing is shown before the frame";
  binder.flush();
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(changes, 1) << "the frame shows the 200 lines in one change";
  EXPECT_EQ(widget.document()->firstBlock().text(), QStringLiteral("primeira"));
  EXPECT_EQ(widget.document()->blockCount(), 202);  // 201 lines and the empty one after the last break
}

TEST_F(MemoViewBinding, TheNextFrameShowsWhatChangedWithoutBeingAsked) {
  memo.insertLineAtTop("Linha 001 - 1");
  EXPECT_TRUE(widget.toPlainText().isEmpty());
  // The frame's timer, not a test's flush, brings it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return widget.toPlainText() == QStringLiteral("Linha 001 - 1\n"); }, 5000));
}

TEST_F(MemoViewBinding, AChangeAfterAQuietSpellShowsAtTheNextTurnOfTheLoop) {
  memo.addLine("x");
  EXPECT_TRUE(widget.toPlainText().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.toPlainText(), QStringLiteral("x\n"));
}

TEST_F(MemoViewBinding, ClearingAndRefillingInOneFrameStartsAtTheTop) {
  for (int i = 0; i < 100; ++i) memo.insertLineAtTop("velha");
  binder.flush();
  widget.resize(200, 100);
  widget.verticalScrollBar()->setValue(widget.verticalScrollBar()->maximum());
  ASSERT_GT(widget.verticalScrollBar()->value(), 0);
  memo.clear();
  for (int i = 0; i < 100; ++i) memo.insertLineAtTop("nova");
  binder.flush();
  EXPECT_EQ(widget.verticalScrollBar()->value(), 0);
  EXPECT_EQ(widget.document()->firstBlock().text(), QStringLiteral("nova"));
  EXPECT_EQ(widget.document()->blockCount(), 101);
}

// The longest paragraph the widget's document holds.
int longestBlock(const QPlainTextEdit& w) {
  int longest = 0;
  for (QTextBlock block = w.document()->begin(); block.isValid(); block = block.next()) {
    longest = std::max(longest, block.length() - 1);
  }
  return longest;
}

// Typed keys as the log mirrors them: `count` characters from `from` on, a space every `word`
// characters (none for 0).
Bytes keys(int from, int count, int word) {
  Bytes typed;
  for (int i = from; i < from + count; ++i) typed += word > 0 && i % word == word - 1 ? ' ' : static_cast<char>('a' + i % 26);
  return typed;
}

struct RunningCase {
  const char* what;
  int word;           // a space every so many keys; 0: none
  int logLineEvery;   // a whole log line added every so many frames; 0: none
};

std::ostream& operator<<(std::ostream& out, const RunningCase& c) { return out << c.what; }

// A shown log of the window's size, font and scroll bar.
class ShownMemo : public BoundMemo {
 protected:
  ShownMemo() {
    for (QPlainTextEdit* w : {static_cast<QPlainTextEdit*>(&widget), &plain}) {
      QFont font;
      font.setPointSize(10);
      font.setBold(true);
      w->setFont(font);
      w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      w->resize(378, 300);
      w->show();
    }
  }
  // What the text looks like kept as the one paragraph it is.
  QPlainTextEdit plain;
};

class RunningLine : public ShownMemo, public ::testing::TestWithParam<RunningCase> {};

TEST_P(RunningLine, EveryBlockStaysWithinTheLimitAndTheTextIsTheModels) {
  const RunningCase& c = GetParam();
  for (int frame = 0; frame < 530; ++frame) {  // 100,700 characters, 190 a frame
    memo.appendText(keys(frame * 190, 190, c.word));
    if (c.logLineEvery > 0 && frame % c.logLineEvery == 0) memo.addLine("10:00:00:000 - Linha");
    binder.flush();
    ASSERT_LE(longestBlock(widget), MemoWidget::kBlockLimit) << "frame " << frame;
  }
  EXPECT_EQ(widget.shownText(), memoText(memo.text()));
  EXPECT_EQ(widget.verticalScrollBar()->value(), widget.verticalScrollBar()->maximum()) << "the end stays in view";
}

INSTANTIATE_TEST_SUITE_P(Keys, RunningLine,
                         ::testing::Values(RunningCase{"words", 7, 0}, RunningCase{"no spaces", 0, 0},
                                           RunningCase{"long words", 61, 0},
                                           RunningCase{"log lines now and then", 7, 40}),
                         lumtor::doubles::NameFromWhat());

// Each row of a widget: its text, and its top in the viewport (-1 for a row out of view).
struct Row {
  QString text;
  int y;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.y << ": " << row.text.toStdString(); }

std::vector<Row> rowsOf(QPlainTextEdit& w) {
  std::vector<Row> rows;
  const int first = w.cursorForPosition(QPoint(0, 0)).position();
  const int last = w.cursorForPosition(QPoint(w.viewport()->width(), w.viewport()->height())).position();
  for (QTextBlock block = w.document()->begin(); block.isValid(); block = block.next()) {
    w.document()->documentLayout()->blockBoundingRect(block);  // lays it out
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    for (int i = 0; i < layout->lineCount(); ++i) {
      QTextLine line = layout->lineAt(i);
      int y = -1;
      if (int start = block.position() + line.textStart(); start >= first && start <= last) {
        QTextCursor cursor(block);
        cursor.setPosition(start);
        y = w.cursorRect(cursor).top();
      }
      rows.push_back({text.mid(line.textStart(), line.textLength()), y});
    }
  }
  return rows;
}

// The rows seen in the viewport.
std::vector<Row> visibleRowsOf(QPlainTextEdit& w) {
  std::vector<Row> visible;
  for (const Row& row : rowsOf(w)) {
    if (row.y >= 0 && row.y < w.viewport()->height()) visible.push_back(row);
  }
  return visible;
}

class SplitRows : public ShownMemo, public ::testing::TestWithParam<RunningCase> {};

// The widget's rows are those of the same text kept as one paragraph: splitting a block never
// moves a word to another row, and the rows in view sit where they would.
TEST_P(SplitRows, RowsAreThoseOfTheTextAsOneParagraph) {
  const RunningCase& c = GetParam();
  for (int frame = 0; frame < 70; ++frame) {
    Bytes typed = keys(frame * 190, 190, c.word);
    memo.appendText(typed);
    binder.flush();
    QTextCursor end(plain.document());
    end.movePosition(QTextCursor::End);
    end.insertText(memoText(typed));
    plain.verticalScrollBar()->setValue(plain.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    std::vector<QString> texts, plainTexts;
    for (const Row& row : rowsOf(widget)) texts.push_back(row.text);
    for (const Row& row : rowsOf(plain)) plainTexts.push_back(row.text);
    ASSERT_EQ(texts, plainTexts) << "frame " << frame;
    // One paragraph puts its rows at fractional heights, a block starts on a whole pixel: a row
    // may sit a pixel off, no more.
    std::vector<Row> shown = visibleRowsOf(widget), expected = visibleRowsOf(plain);
    ASSERT_EQ(shown.size(), expected.size()) << "frame " << frame;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      ASSERT_EQ(shown[i].text, expected[i].text) << "frame " << frame << ", row " << i;
      ASSERT_NEAR(shown[i].y, expected[i].y, 1) << "frame " << frame << ", row " << i;
    }
  }
  EXPECT_GE(widget.document()->blockCount(), 13) << "the line was split";
}

INSTANTIATE_TEST_SUITE_P(Keys, SplitRows,
                         ::testing::Values(RunningCase{"words", 7, 0}, RunningCase{"no spaces", 0, 0},
                                           RunningCase{"long words", 61, 0}),
                         lumtor::doubles::NameFromWhat());

class ShownMemoTest : public ShownMemo, public ::testing::Test {};

// Someone reading further up while keys arrive: the split of the block under their eyes moves
// no row, and the view stays where it was.
TEST_F(ShownMemoTest, ASplitMovesNoRowOfAViewScrolledUp) {
  memo.appendText(keys(0, 3000, 7));
  binder.flush();
  int splits = 0;
  for (int frame = 0; frame < 40; ++frame) {
    QScrollBar* bar = widget.verticalScrollBar();
    bar->setValue(bar->maximum() - 3);
    int blocks = widget.document()->blockCount();
    std::vector<Row> before = visibleRowsOf(widget);
    before.pop_back();  // the last row seen may take the new keys
    memo.appendText(keys(3000 + frame * 190, 190, 7));
    binder.flush();
    QCoreApplication::processEvents();
    std::vector<Row> after = visibleRowsOf(widget);
    after.resize(before.size());
    ASSERT_EQ(after, before) << "frame " << frame;
    if (widget.document()->blockCount() > blocks) ++splits;
  }
  EXPECT_GE(splits, 5);
}

TEST_F(ShownMemoTest, CopyingLeavesTheWidgetsOwnBreaksOut) {
  memo.appendText(keys(0, 2500, 0) + "\r\n" + keys(0, 30, 0));
  binder.flush();
  const QString shown = memoText(memo.text());
  QTextBlock first = widget.document()->firstBlock(), last = widget.document()->lastBlock();
  ASSERT_GE(widget.document()->blockCount(), 4);
  ASSERT_EQ(last.text(), shown.mid(2501)) << "the memo's second line is a block of its own";
  struct Selection {
    const char* what;
    int from, to;  // positions in the document
    QString copied;
  };
  const int firstLength = first.length() - 1;
  for (const Selection& s : {
           Selection{"across the end of the first block", 500, first.next().position() + 100,
                     shown.mid(500, firstLength - 500 + 100)},
           Selection{"across the memo's line break", last.position() - 11, last.position() + 5, shown.mid(2490, 16)},
           Selection{"everything", 0, widget.document()->characterCount() - 1, shown},
       }) {
    QTextCursor selection(widget.document());
    selection.setPosition(s.from);
    selection.setPosition(s.to, QTextCursor::KeepAnchor);
    widget.setTextCursor(selection);
    widget.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s.copied) << s.what;
  }
}

TEST_F(ShownMemoTest, ANewWholeTextIsShownInBlocksWithinTheLimit) {
  struct Text {
    const char* what;
    Bytes text;
    bool cutAtSpaces;
  };
  for (const Text& t : {Text{"words", keys(0, 100000, 7), true}, Text{"no spaces", keys(0, 100000, 0), false},
                        Text{"lines of all lengths", keys(0, 40000, 0) + "\r\n\r\n" + keys(0, 999, 0) + "\r" +
                                                         keys(0, 1001, 0) + "\n" + keys(0, 30000, 9),
                             false}}) {
    memo.appendText("velho");
    memo.setText(t.text);
    binder.flush();
    EXPECT_LE(longestBlock(widget), MemoWidget::kBlockLimit) << t.what;
    EXPECT_GE(widget.document()->blockCount(), static_cast<int>(t.text.size()) / MemoWidget::kBlockLimit) << t.what;
    EXPECT_EQ(widget.shownText(), memoText(memo.text())) << t.what;
    if (t.cutAtSpaces) {
      for (QTextBlock block = widget.document()->begin(); block.next().isValid(); block = block.next()) {
        ASSERT_TRUE(block.text().endsWith(QLatin1Char(' '))) << t.what << ", block " << block.blockNumber();
      }
    }
  }
}

// The communication memo takes each reception as a line at the top, however long.
TEST_F(ShownMemoTest, LongLinesInsertedAtTheTopAreSplitToo) {
  memo.appendText("fim");
  binder.flush();
  memo.insertLineAtTop(keys(0, 2500, 0));
  memo.insertLineAtTop("curta");
  binder.flush();
  EXPECT_LE(longestBlock(widget), MemoWidget::kBlockLimit);
  EXPECT_EQ(widget.shownText(), memoText(memo.text()));
  memo.clear();
  memo.insertLineAtTop(keys(0, 1500, 7));
  binder.flush();
  EXPECT_LE(longestBlock(widget), MemoWidget::kBlockLimit);
  EXPECT_EQ(widget.shownText(), memoText(memo.text())) << "cleared and filled anew in one frame";
}

struct RemovalCase {
  const char* what;
  Bytes text;
  int removals;
  const char* shown;  // what is left on screen, UTF-8; empty: the text less `removals` characters
  int changes;        // edits of the document the removals make, one at most for each
};

std::ostream& operator<<(std::ostream& out, const RemovalCase& c) { return out << c.what; }

class Removal : public ShownMemo, public ::testing::TestWithParam<RemovalCase> {};

// The backspace mirror takes one character off the end, each in its own frame, and never builds
// the document anew.
TEST_P(Removal, TakesOneCharacterOffTheEndOfWhatIsShown) {
  const RemovalCase& c = GetParam();
  memo.appendText(c.text);
  binder.flush();
  int changes = 0;
  QObject::connect(widget.document(), &QTextDocument::contentsChange, [&](int, int removed, int added) {
    ++changes;
    EXPECT_GE(removed, 1);
    EXPECT_LE(removed, 2) << "a character, and the widget's own break before it if nothing is left after that";
    EXPECT_EQ(added, 0);
  });
  for (int i = 0; i < c.removals; ++i) {
    memo.removeLastCharacter();
    binder.flush();
    ASSERT_EQ(widget.shownText(), memoText(memo.text())) << "removal " << i;
  }
  if (*c.shown) {
    EXPECT_EQ(widget.shownText().toStdString(), c.shown);
  }
  EXPECT_EQ(changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Backspace, Removal,
    ::testing::Values(RemovalCase{"a character", "abc", 1, "ab", 1},
                      RemovalCase{"the LF of a CR LF pair changes nothing on screen", "ab\r\n", 1, "ab\n", 0},
                      RemovalCase{"a CR LF pair, then the character before it", "ab\r\n", 3, "a", 2},
                      RemovalCase{"a lone CR", "ab\r", 1, "ab", 1},
                      RemovalCase{"a lone LF", "a\nb\n", 1, "a\nb", 1},
                      RemovalCase{"the text down to its first line", "ab\r\ncd", 4, "ab", 3},
                      // The widget's own break goes with the last character of the block after it.
                      RemovalCase{"back across a block of a running line", keys(0, 1500, 0), 600, "", 600}),
    lumtor::doubles::NameFromWhat());

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The memo's scroll bar repaints when its picture changes, and only then.
struct BarCase {
  const char* what;
  int linesBefore;
  int scrollTo;  // -1: the end, as the binder keeps a memo that followed its end
  int linesAdded;
  bool repainted;
};

std::ostream& operator<<(std::ostream& out, const BarCase& c) { return out << c.what; }

class ScrollBarPictures : public ShownMemo, public ::testing::TestWithParam<BarCase> {};

TEST_P(ScrollBarPictures, RepaintOnlyWhenTheHandleMoves) {
  const BarCase& c = GetParam();
  for (int i = 0; i < c.linesBefore; ++i) memo.addLine("linha");
  binder.flush();
  QScrollBar* bar = widget.verticalScrollBar();
  bar->setValue(c.scrollTo < 0 ? bar->maximum() : c.scrollTo);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QCoreApplication::processEvents();
  PaintCounter barPaints(bar), textPaints(widget.viewport());
  for (int i = 0; i < c.linesAdded; ++i) memo.addLine("mais");
  binder.flush();
  QCoreApplication::processEvents();
  EXPECT_GE(textPaints.paints, c.scrollTo < 0 ? 1 : 0) << "the new lines are painted at the end";
  EXPECT_EQ(barPaints.paints > 0, c.repainted);
  EXPECT_EQ(bar->value(), c.scrollTo < 0 ? bar->maximum() : c.scrollTo);
}

INSTANTIATE_TEST_SUITE_P(
    Handle, ScrollBarPictures,
    ::testing::Values(
        // A long text keeps the handle at its smallest; following the end, it stays at the bottom.
        BarCase{"long text followed at its end", 5000, -1, 20, false},
        BarCase{"long text read at its top", 5000, 0, 20, false},
        BarCase{"short text: the handle shrinks", 20, -1, 20, true},
        BarCase{"long text read in the middle: the handle climbs", 5000, 2500, 2000, true},
        BarCase{"text that comes to fill the view: the handle appears", 1, -1, 40, true}),
    lumtor::doubles::NameFromWhat());

TEST_F(MemoViewBinding, AWidgetGoneBeforeItsFrameIsLeftAlone) {
  auto first = std::make_unique<MemoWidget>();
  binder.bind(first.get(), memo);
  memo.addLine("antes");
  first.reset();  // with its change still waiting for the frame
  memo.addLine("depois");
  MemoWidget second;
  binder.bind(&second, memo);
  memo.addLine("fim");
  binder.flush();
  EXPECT_EQ(second.toPlainText(), QStringLiteral("antes\ndepois\nfim\n"));
}

}  // namespace
}  // namespace lumtor::qt_ui
