#pragma once
// Message boxes and the open and save dialogs of Windows, owned by the main window; the
// program's events go on while they are shown.
#include <windows.h>

#include "core/platform/dialogs.h"
#include "windows/win32_event_loop.h"

namespace lumtor::win32_ui {

class Win32Dialogs : public Dialogs {
 public:
  explicit Win32Dialogs(windows_platform::Win32EventLoop& loop) : loop_(loop) {}
  void setOwner(HWND owner) { owner_ = owner; }

  void messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) override;
  void errorReport(const std::string& text) override;
  void quietFailure(const std::string& text) override;
  std::optional<std::string> saveFile(const FileDialogOptions& options) override;
  std::optional<std::string> openFile(const FileDialogOptions& options) override;

 private:
  std::optional<std::string> fileDialog(const FileDialogOptions& options, bool save);

  windows_platform::Win32EventLoop& loop_;
  HWND owner_ = nullptr;
};

// An error's text as a box shows it: UTF-8 when it is, else Windows-1252 (a device's words).
std::wstring errorText(const std::string& text);

}  // namespace lumtor::win32_ui
