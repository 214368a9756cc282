#pragma once
// While a system box runs its own message loop (a message box, a file dialog), the program's
// timers, serial reads and posted events go on: a thread timer of that loop runs them.
#include "windows/win32_event_loop.h"

namespace lumtor::win32_ui {

class BesideSystemLoop {
 public:
  explicit BesideSystemLoop(windows_platform::Win32EventLoop& loop);
  BesideSystemLoop(const BesideSystemLoop&) = delete;
  BesideSystemLoop& operator=(const BesideSystemLoop&) = delete;
  ~BesideSystemLoop();

  // Often enough for test mode's 50 ms polls.
  static constexpr unsigned kPeriodMs = 10;

 private:
  windows_platform::Win32EventLoop* previous_;
  unsigned long long timer_;
};

}  // namespace lumtor::win32_ui
