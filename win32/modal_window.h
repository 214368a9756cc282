#pragma once
// A window of the program shown modally: its owner takes no input until it closes, while the
// program's events go on through the loop.
#include "win32/window.h"
#include "windows/win32_event_loop.h"

namespace lumtor::win32_ui {

class ModalWindow : public Window {
 public:
  // Shows the window and returns when the user closed it.
  void runModal(windows_platform::Win32EventLoop& loop);

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool closed_ = false;
};

}  // namespace lumtor::win32_ui
