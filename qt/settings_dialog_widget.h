#pragma once
// The settings dialog fmConfiguracao as Qt widgets over its control models. It has no OK or
// Cancel button: every change takes effect at once; the window's close button ends it.
#include <QDialog>

#include "qt/bindings.h"

class QFocusFrame;

namespace lumtor {
struct SettingsForm;
}

namespace lumtor::qt_ui {

class SettingsDialogWidget : public QDialog {
 public:
  static constexpr QSize kOuterSize{472, 256};

  SettingsDialogWidget(SettingsForm& form, Dispatcher& dispatcher, QWidget* parent = nullptr);
  ~SettingsDialogWidget() override;

 private:
  ViewBinder binder_;
  QFocusFrame* focusMark_ = nullptr;
};

}  // namespace lumtor::qt_ui
