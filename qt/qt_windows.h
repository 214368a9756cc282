#pragma once
// The windows shown on demand: each is made for one showing, shown modally and destroyed after.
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

 private:
  Dispatcher dispatcher_;
  QPointer<QWidget> parent_;
};

}  // namespace lumtor::qt_ui
