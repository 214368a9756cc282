#pragma once
// The windows shown on demand: the dialogs are made for one showing, shown modally and destroyed
// after; the diagnostics window is made at its first showing and kept, hidden while closed.
#include <QPointer>
#include <QWidget>

#include "core/events/dispatcher.h"
#include "core/platform/windows.h"

namespace lumtor::qt_ui {

class QtWindows : public WindowFactory {
 public:
  // Errors from the dialogs' controls go to `dialogs`' error report, as everywhere else.
  explicit QtWindows(Dialogs& dialogs) : dispatcher_(dialogs) {}
  void setParentWindow(QWidget* parent) { parent_ = parent; }

  void showSettingsModal(SettingsForm& form) override;
  void showPictureModal() override;
  void showDiagnostics(DiagnosticsForm& form) override;

 private:
  Dispatcher dispatcher_;
  QPointer<QWidget> parent_;
  QPointer<QWidget> diagnostics_;
};

}  // namespace lumtor::qt_ui
