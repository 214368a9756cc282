/*
 * Makes windows on demand under the current owner and shows them.
 */
#include "win32/win32_windows.h"

#include "win32/picture_window.h"
#include "win32/settings_dialog_window.h"

namespace lumtor::win32_ui {

void Win32Windows::showSettingsModal(SettingsForm& form) {
  SettingsDialogWindow dialog(form, dispatcher_, loop_, owner_);
  dialog.runModal(loop_);
}

void Win32Windows::showPictureModal() {
  PictureWindow window(owner_);
  window.runModal(loop_);
}

void Win32Windows::showDiagnostics(DiagnosticsForm& form) {
  // Only the first call's form and owner reach the window; later calls just show it again.
  if (!diagnostics_) diagnostics_ = std::make_unique<DiagnosticsWindow>(form, dispatcher_, loop_, owner_);
  diagnostics_->show();
}

}  // namespace lumtor::win32_ui
