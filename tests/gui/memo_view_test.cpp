// A memo widget follows its model's text through appends, top insertions and resets, applying
// what changed once per display frame.
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qt/bindings.h"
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
  QPlainTextEdit widget;
  Memo memo{"mmLog"};
};

class MemoView : public BoundMemo, public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoView, ShowsTheModelsText) {
  GetParam().steps(memo);
  binder.flush();
  EXPECT_EQ(widget.toPlainText().toStdString(), GetParam().shown);
  // However it got there, the widget holds what a fresh view of the model would hold.
  EXPECT_EQ(widget.toPlainText(), memoText(memo.text()));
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
  EXPECT_EQ(widget.toPlainText(), memoText(memo.text()));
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
  QPlainTextEdit later;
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

TEST_F(MemoViewBinding, AWidgetGoneBeforeItsFrameIsLeftAlone) {
  auto first = std::make_unique<QPlainTextEdit>();
  binder.bind(first.get(), memo);
  memo.addLine("antes");
  first.reset();  // with its change still waiting for the frame
  memo.addLine("depois");
  QPlainTextEdit second;
  binder.bind(&second, memo);
  memo.addLine("fim");
  binder.flush();
  EXPECT_EQ(second.toPlainText(), QStringLiteral("antes\ndepois\nfim\n"));
}

}  // namespace
}  // namespace lumtor::qt_ui
