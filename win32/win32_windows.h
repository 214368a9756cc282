#pragma once
// The windows shown on demand: the settings dialog and the picture window are made for one
// showing, shown modally and destroyed after; the diagnostics window is made at its first
// showing and kept, hidden while closed.
#include <memory>

#include "core/events/dispatcher.h"
#include "core/platform/windows.h"
#include "win32/diagnostics_window.h"
#include "windows/win32_event_loop.h"

namespace lumtor::win32_ui {

class Win32Windows : public WindowFactory {
 public:
  // Errors from the dialogs' controls go to `dialogs`' error report, as everywhere else.
  Win32Windows(Dialogs& dialogs, windows_platform::Win32EventLoop& loop) : dispatcher_(dialogs), loop_(loop) {}
  void setOwner(HWND owner) { owner_ = owner; }

  void showSettingsModal(SettingsForm& form) override;
  void showPictureModal() override;
  void showDiagnostics(DiagnosticsForm& form) override;

 private:
  Dispatcher dispatcher_;
  windows_platform::Win32EventLoop& loop_;
  HWND owner_ = nullptr;
  std::unique_ptr<DiagnosticsWindow> diagnostics_;
};

}  // namespace lumtor::win32_ui
