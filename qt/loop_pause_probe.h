#pragma once
// Measures the longest pause of the event loop: the processor time the user-interface thread
// spends between two returns to the loop's wait, in which the window can neither repaint nor
// take input. (Waiting takes no processor time, so what one iteration costs is its work.)
// Every second it writes the longest iteration of that second to standard error, as
// "loop-pause-ms <milliseconds> <iterations>", and the longest of the whole run at the end.
#include <QObject>
#include <QTimer>

namespace lumtor::qt_ui {

class LoopPauseProbe {
 public:
  LoopPauseProbe();
  ~LoopPauseProbe();
  LoopPauseProbe(const LoopPauseProbe&) = delete;
  LoopPauseProbe& operator=(const LoopPauseProbe&) = delete;

 private:
  void aboutToBlock();
  void report();

  QObject context_;
  QTimer everySecond_;
  long long lastNs_;
  long long longestThisSecondNs_ = 0;
  long long longestNs_ = 0;
  int iterationsThisSecond_ = 0;
};

}  // namespace lumtor::qt_ui
