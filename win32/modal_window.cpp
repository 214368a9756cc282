/*
 * Runs a window modally by disabling its owner and running the program's loop until handle() has
 * noted a close request.
 */
#include "win32/modal_window.h"

namespace lumtor::win32_ui {

namespace {
// Longer than any session: the window closes first.
constexpr std::int64_t kUntilClosedMs = std::int64_t{1} << 50;
}  // namespace

void ModalWindow::runModal(windows_platform::Win32EventLoop& loop) {
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  if (owner) ::EnableWindow(owner, FALSE);
  ::ShowWindow(hwnd(), SW_SHOW);
  ::SetForegroundWindow(hwnd());
  loop.runUntil([this] { return closed_; }, kUntilClosedMs);
  // The owner is enabled before the window hides, or Windows could activate another program's
  // window instead.
  if (owner) {
    ::EnableWindow(owner, TRUE);
    ::SetActiveWindow(owner);
  }
  ::ShowWindow(hwnd(), SW_HIDE);
}

LRESULT ModalWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Escape arrives as IDCANCEL with no control handle in lParam.
  if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && lParam == 0)) {
    closed_ = true;
    return 0;
  }
  return Window::handle(message, wParam, lParam);
}

}  // namespace lumtor::win32_ui
