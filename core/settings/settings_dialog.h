#pragma once
// The settings dialog's behaviour: one instance per creation, each with its own settings-file object.
#include <memory>

#include "core/app/context.h"
#include "core/settings/ini_file.h"
#include "core/ui/settings_form.h"

namespace lumtor {

class SettingsDialog {
 public:
  explicit SettingsDialog(Context& ctx);
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;
  ~SettingsDialog();

  SettingsForm form;

  // Opens this dialog's settings file and sets the boxes from it, then "Velocidade COM" from
  // FixedBaud. A box set to true runs its click, which writes the value back; an error of that
  // write leaves the later boxes clear and goes up to the dialog's creator for the error report.
  void FormCreate();
  // Releases this dialog's settings file.
  void FormClose();
  void cbAutoGravaClick();
  void cbLimpaListaClick();
  void cbIniciarModoTesteClick();
  void cbBaudRateClick();
  void cmbBaudChange();
  void sbLimpaListaClick();
  void cbGravaRegistroClick();

 private:
  // Stores a stored setting's box: the file first, then the flag, so a failed write keeps the flag.
  void storeSetting(const CheckBox& box, const char* key, bool& flag);
  IniFile& settingsFile();

  Context& ctx_;
  std::unique_ptr<IniFile> settings_;
};

}  // namespace lumtor
