#pragma once
// The settings dialog fmConfiguracao as Win32 controls, made for one showing.
#include "core/ui/settings_form.h"
#include "win32/control_binder.h"
#include "win32/modal_window.h"

namespace lumtor::win32_ui {

class SettingsDialogWindow : public ModalWindow {
 public:
  static constexpr int kOuterWidth = 472;
  static constexpr int kOuterHeight = 256;
  SettingsDialogWindow(SettingsForm& form, Dispatcher& dispatcher, windows_platform::Win32EventLoop& loop, HWND owner);

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ControlBinder binder_;
};

}  // namespace lumtor::win32_ui
