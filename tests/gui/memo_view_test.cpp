// A memo widget follows its model's text through appends, top insertions and resets.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <gtest/gtest.h>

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

class MemoView : public doubles::WithGuiApp, public ::testing::TestWithParam<MemoCase> {
 protected:
  MemoView() : dispatcher(dialogs), binder(dispatcher) { binder.bind(&widget, memo); }
  lumtor::doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher;
  ViewBinder binder;
  QPlainTextEdit widget;
  Memo memo{"mmLog"};
};

TEST_P(MemoView, ShowsTheModelsText) {
  GetParam().steps(memo);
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
                 "topo\nfim"}));

TEST(MemoViewBinding, AMemoBoundWithTextShowsItAndFollowsFromThere) {
  doubles::guiApp();
  lumtor::doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  ViewBinder binder(dispatcher);
  QPlainTextEdit widget;
  Memo memo("mmComunicacao");
  memo.appendText("antes\r");
  binder.bind(&widget, memo);
  memo.appendText("\ndepois");
  memo.insertLineAtTop("topo");
  EXPECT_EQ(widget.toPlainText(), QStringLiteral("topo\nantes\ndepois"));
}

TEST(MemoViewSpeed, AppendsDoNotRebuildTheDocument) {
  doubles::guiApp();
  lumtor::doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  ViewBinder binder(dispatcher);
  QPlainTextEdit widget;
  Memo memo("mmLog");
  binder.bind(&widget, memo);
  memo.addLine("primeira");
  int resets = 0;
  QObject::connect(widget.document(), &QTextDocument::contentsChange, [&](int position, int removed, int) {
    if (position == 0 && removed > 0) ++resets;
  });
  for (int i = 0; i < 200; ++i) memo.addLine("linha");
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(widget.document()->firstBlock().text(), QStringLiteral("primeira"));
  EXPECT_EQ(widget.document()->blockCount(), 202);  // 201 lines and the empty one after the last break
}

}  // namespace
}  // namespace lumtor::qt_ui
