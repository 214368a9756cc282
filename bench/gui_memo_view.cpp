// Cost of showing memo changes in the Qt view: lines added to the log, receptions inserted at
// the top of the communication memo, each with a display frame after every line (the worst case)
// and after every 50 lines (a busy line); and, for comparison, the same lines shown by setting
// the whole text each time (what a view that is not told what changed would have to do).
#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "qt/bindings.h"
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
    QPlainTextEdit widget;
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
  return 0;
}
