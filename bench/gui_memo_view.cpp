// Cost of showing memo changes in the Qt view: lines added to the log, receptions inserted at
// the top of the communication memo, each with a display frame after every line (the worst case)
// and after every 50 lines (a busy line); and, for comparison, the same lines shown by setting
// the whole text each time (what a view that is not told what changed would have to do). Then
// keys typed on the terminals as one running line of 100,000 characters, 190 a frame (1900 keys
// a second), in a shown log of the window's size: the memo's widget beside a plain one that
// keeps the line as one paragraph; and the full log emptied, as the 2000-row trim does.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "qt/bindings.h"
#include "qt/memo_widget.h"
#include "testing/recording_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsPer(int count, Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumtor;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  doubles::RecordingDialogs dialogs;
  Dispatcher dispatcher(dialogs);
  qt_ui::ViewBinder binder(dispatcher);

  // Microseconds per line for `lines` lines made by `change`, a frame every `linesPerFrame`.
  auto shown = [&binder](int lines, int linesPerFrame, const std::function<void(Memo&)>& change) {
    qt_ui::MemoWidget widget;
    Memo memo("memo");
    binder.bind(&widget, memo);
    auto start = Clock::now();
    for (int i = 1; i <= lines; ++i) {
      change(memo);
      if (i % linesPerFrame == 0) binder.flush();
    }
    binder.flush();
    return microsecondsPer(lines, start);
  };
  auto addLine = [](Memo& m) { m.addLine("10:00:00:000 - Velocidade Baud"); };
  auto insertAtTop = [](Memo& m) { m.insertLineAtTop("Linha 001 - Comutadora Morvane CM-485 v3.0"); };

  std::printf("us per line; frames after every line / after every 50 lines\n");
  for (int lines : {1000, 5000, 20000}) {
    double added = shown(lines, 1, addLine), addedBusy = shown(lines, 50, addLine);
    double inserted = shown(lines, 1, insertAtTop), insertedBusy = shown(lines, 50, insertAtTop);

    QPlainTextEdit whole;
    Memo plain("plain");
    auto start = Clock::now();
    int rounds = lines > 5000 ? 5000 : lines;  // the whole-text way grows with the square of the lines
    for (int i = 0; i < rounds; ++i) {
      plain.addLine("10:00:00:000 - Velocidade Baud");
      whole.setPlainText(qt_ui::memoText(plain.text()));
    }
    double reset = microsecondsPer(rounds, start);

    std::printf("%6d lines: append %6.1f / %6.1f, insert at top %6.1f / %6.1f, whole text each time %9.1f%s\n",
                lines, added, addedBusy, inserted, insertedBusy, reset, rounds < lines ? " (first 5000 lines)" : "");
  }

  // Microseconds per frame of a running line, shown in a log of the window's size.
  constexpr int kPerFrame = 190, kFrames = 100000 / kPerFrame;
  const Bytes keys = [] {
    Bytes typed;
    for (int i = 0; i < kPerFrame; ++i) typed += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + i % 26);
    return typed;
  }();
  auto running = [&](QPlainTextEdit& widget, const std::function<void()>& frame) {
    widget.resize(378, 300);
    widget.show();
    auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
      frame();
      QApplication::processEvents();  // lets it paint
    }
    return microsecondsPer(kFrames, start);
  };
  qt_ui::MemoWidget segmented;
  Memo log("mmLog");
  binder.bind(&segmented, log);
  double inBlocks = running(segmented, [&] {
    log.appendText(keys);
    binder.flush();
  });
  QPlainTextEdit plain;
  double oneParagraph = running(plain, [&] {
    QTextCursor cursor(plain.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(qt_ui::memoText(keys));
  });
  // The full log emptied (the 2000-row trim) and its next frame shown.
  auto start = Clock::now();
  log.clear();
  log.appendText(keys);
  binder.flush();
  QApplication::processEvents();
  double emptied = microsecondsPer(1, start);
  std::printf("running line of %d characters, %d a frame: us per frame %8.1f, as one paragraph %8.1f; "
              "emptied and shown again %8.1f us\n",
              kFrames * kPerFrame, kPerFrame, inBlocks, oneParagraph, emptied);
  return 0;
}
