#pragma once
// The settings dialog's behaviour: one instance per creation, each with its own settings-file object.
#include "core/app/context.h"
#include "core/ui/settings_form.h"

namespace lumtor {

class SettingsDialog {
 public:
  explicit SettingsDialog(Context& ctx);
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;
  ~SettingsDialog();

  SettingsForm form;

  void FormCreate();
  void FormClose();
  void cbAutoGravaClick();
  void cbLimpaListaClick();
  void cbIniciarModoTesteClick();
  void cbBaudRateClick();
  void cmbBaudChange();
  void sbLimpaListaClick();

 private:
  Context& ctx_;
};

}  // namespace lumtor
