// Cost of showing memo changes in the Qt view: lines added to the log, receptions inserted at
// the top of the communication memo, and, for comparison, the same lines shown by setting the
// whole text each time (what a view without the model's last-change hint would have to do).
#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>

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

  for (int lines : {1000, 5000, 20000}) {
    QPlainTextEdit log;
    Memo mmLog("mmLog");
    binder.bind(&log, mmLog);
    auto start = Clock::now();
    for (int i = 0; i < lines; ++i) mmLog.addLine("10:00:00:000 - Velocidade Baud");
    double added = microsecondsPer(lines, start);

    QPlainTextEdit terminal;
    Memo mmComunicacao("mmComunicacao");
    binder.bind(&terminal, mmComunicacao);
    start = Clock::now();
    for (int i = 0; i < lines; ++i) mmComunicacao.insertLineAtTop("Linha 001 - Comutadora Morvane CM-485 v3.0");
    double inserted = microsecondsPer(lines, start);

    QPlainTextEdit whole;
    Memo plain("plain");
    start = Clock::now();
    int rounds = lines > 5000 ? 5000 : lines;  // the whole-text way grows with the square of the lines
    for (int i = 0; i < rounds; ++i) {
      plain.addLine("10:00:00:000 - Velocidade Baud");
      whole.setPlainText(qt_ui::memoText(plain.text()));
    }
    double reset = microsecondsPer(rounds, start);

    std::printf("%6d lines: append %7.1f us/line, insert at top %7.1f us/line, whole text each time %9.1f us/line%s\n",
                lines, added, inserted, reset, rounds < lines ? " (first 5000 lines)" : "");
  }
  return 0;
}
