#include "win32/beside_system_loop.h"

#include <windows.h>

namespace lumtor::win32_ui {

namespace {

// The loop whose events the running system box carries; boxes can open inside boxes.
windows_platform::Win32EventLoop* carried = nullptr;

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  if (carried) carried->runPendingBesideOtherLoop();
}

}  // namespace

BesideSystemLoop::BesideSystemLoop(windows_platform::Win32EventLoop& loop)
    : previous_(carried), timer_(::SetTimer(nullptr, 0, kPeriodMs, tick)) {
  carried = &loop;
}

BesideSystemLoop::~BesideSystemLoop() {
  ::KillTimer(nullptr, static_cast<UINT_PTR>(timer_));
  carried = previous_;
}

}  // namespace lumtor::win32_ui
