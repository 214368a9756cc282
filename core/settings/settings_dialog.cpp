/*
 * Ties the boxes of the settings form to the settings file, the program-wide flags and the open
 * port. The constructor connects the handlers before FormCreate fills the boxes, since setting a
 * box to true runs its click handler, which stores the value again. Handlers of stored settings
 * write the file before they change the running state, while the fixed speed and its list touch
 * only memory and the port.
 */
#include "core/settings/settings_dialog.h"

#include "core/ports/com_db.h"
#include "core/serial/switcher_speeds.h"
#include "core/settings/program_settings.h"

namespace lumtor {

SettingsDialog::SettingsDialog(Context& ctx) : ctx_(ctx) {
  // The handlers capture this, so a copied dialog would call back into the old one; the header
  // deletes copying.
  form.cbAutoGrava.onClick = [this] { cbAutoGravaClick(); };
  form.cbLimpaLista.onClick = [this] { cbLimpaListaClick(); };
  form.cbIniciarModoTeste.onClick = [this] { cbIniciarModoTesteClick(); };
  form.cbBaudRate.onClick = [this] { cbBaudRateClick(); };
  form.cmbBaud.onChange = [this] { cmbBaudChange(); };
  form.sbLimpaLista.onClick = [this] { sbLimpaListaClick(); };
  form.cbGravaRegistro.onClick = [this] { cbGravaRegistroClick(); };
}

SettingsDialog::~SettingsDialog() = default;

IniFile& SettingsDialog::settingsFile() {
  // A click after the close still stores into the right file.
  if (!settings_) settings_ = std::make_unique<IniFile>(ctx_.platform.files, settingsFilePath(ctx_));
  return *settings_;
}

void SettingsDialog::FormCreate() {
  settings_ = std::make_unique<IniFile>(ctx_.platform.files, settingsFilePath(ctx_));
  form.cbAutoGrava.setChecked(settings_->readBool(kSettingsSection, kAutoWriteKey, false));
  form.cbLimpaLista.setChecked(settings_->readBool(kSettingsSection, kClearComDbKey, false));
  form.cbIniciarModoTeste.setChecked(settings_->readBool(kSettingsSection, kAutoTestKey, false));
  // Ticking from FixedBaud runs cbBaudRateClick, which also shows the speed list.
  form.cbBaudRate.setChecked(ctx_.vars.FixedBaud);
  // Starts ticked: only a stored "off" changes it, so a missing key writes nothing.
  form.cbGravaRegistro.setChecked(settings_->readBool(kSettingsSection, kRecordKey, true));
  if (ctx_.record && ctx_.record->forbidden()) {
    // The stored choice stays for the next run; this run records nothing, and the box says why.
    form.cbGravaRegistro.setChecked(false);
    form.cbGravaRegistro.setEnabled(false);
    form.cbGravaRegistro.setHint("Desligado nesta execução: o programa foi aberto com --no-record"_cp);
  }
}

void SettingsDialog::FormClose() { settings_.reset(); }

void SettingsDialog::storeSetting(const CheckBox& box, const char* key, bool& flag) {
  settingsFile().writeBool(kSettingsSection, key, box.checked());
  flag = box.checked();
}

void SettingsDialog::cbAutoGravaClick() { storeSetting(form.cbAutoGrava, kAutoWriteKey, ctx_.vars.AutoWrite); }

void SettingsDialog::cbLimpaListaClick() { storeSetting(form.cbLimpaLista, kClearComDbKey, ctx_.vars.ClearComDb); }

void SettingsDialog::cbIniciarModoTesteClick() {
  storeSetting(form.cbIniciarModoTeste, kAutoTestKey, ctx_.vars.AutoTest);
}

void SettingsDialog::cbBaudRateClick() {
  // The list takes the port's current speed on each click, before it is shown, so it does not open
  // on an older choice.
  form.cmbBaud.setItemIndex(static_cast<int>(speedIndexOf(ctx_.port.baudRate())));
  form.cmbBaud.setVisible(form.cbBaudRate.checked());
  ctx_.vars.FixedBaud = form.cbBaudRate.checked();
}

void SettingsDialog::cmbBaudChange() {
  // The list and the speed table must keep the same order: speedAt undoes the speedIndexOf of
  // cbBaudRateClick.
  setPortSpeed(ctx_.port, speedAt(form.cmbBaud.itemIndex()));
}

void SettingsDialog::sbLimpaListaClick() { ResetComDb(ctx_); }

void SettingsDialog::cbGravaRegistroClick() {
  // Without this return, the unticking in FormCreate could store "off" over the user's own choice.
  if (ctx_.record && ctx_.record->forbidden()) return;  // the command line decided this run
  settingsFile().writeBool(kSettingsSection, kRecordKey, form.cbGravaRegistro.checked());
  // Comes after the write, so a write that throws leaves recording as it was. Without a recorder
  // the choice is still stored.
  if (ctx_.record) ctx_.record->setEnabled(form.cbGravaRegistro.checked());
}

}  // namespace lumtor
