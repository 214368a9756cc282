/*
 * Creates the secondary windows, centres them on the screen and shows them; the modal calls return
 * only once their window is closed.
 */
#include "qt/qt_windows.h"

#include "qt/diagnostics_window_widget.h"
#include "qt/picture_window.h"
#include "qt/settings_dialog_widget.h"
#include "qt/window_geometry.h"

namespace lumtor::qt_ui {

void QtWindows::showSettingsModal(SettingsForm& form) {
  SettingsDialogWidget dialog(form, dispatcher_, parent_);
  centreOnScreen(&dialog, SettingsDialogWidget::kOuterSize);
  dialog.exec();
}

void QtWindows::showDiagnostics(DiagnosticsForm& form) {
  // The pointer turns null by itself if the window is destroyed, for instance with its parent, and
  // the next call then builds a new one.
  if (!diagnostics_) {
    diagnostics_ = new DiagnosticsWindowWidget(form, dispatcher_, parent_);
    centreOnScreen(diagnostics_, DiagnosticsWindowWidget::kSize);
  }
  diagnostics_->show();
  diagnostics_->raise();
  diagnostics_->activateWindow();
}

void QtWindows::showPictureModal() {
  PictureWindow window(parent_);
  centreOnScreen(&window, PictureWindow::kOuterSize);
  window.exec();
}

}  // namespace lumtor::qt_ui
