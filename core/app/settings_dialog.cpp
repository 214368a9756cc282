/*
 * Ties the boxes of the settings form to the settings file, the program's running flags and the
 * port. The constructor installs the handlers. open() then makes a fresh IniFile and sets the
 * boxes from it, and a box that becomes ticked runs the same handler as a technician's click,
 * which is how a stored choice reaches its flag. close() drops the file object, and settingsFile()
 * makes another when a later click needs one.
 */
#include "core/app/settings_dialog.h"

#include "core/ports/com_db.h"
#include "core/serial/switcher_speeds.h"

namespace lumtor {

SettingsDialog::SettingsDialog(SettingsDialogScope scope) : form(speedItemsInTableOrder()), scope_(scope) {
  ProgramSettings& s = scope_.settings;
  form.cbAutoGrava.onClick = [this, &s] { storeSetting(form.cbAutoGrava, kAutoWriteKey, s.autoWrite); };
  form.cbLimpaLista.onClick = [this, &s] { storeSetting(form.cbLimpaLista, kClearComDbKey, s.clearComDb); };
  form.cbIniciarModoTeste.onClick = [this, &s] { storeSetting(form.cbIniciarModoTeste, kAutoTestKey, s.autoTest); };
  form.cbBaudRate.onClick = [this] { fixSpeed(); };
  form.cmbBaud.onChange = [this] { setPortSpeed(scope_.port, speedAt(form.cmbBaud.itemIndex())); };
  form.sbLimpaLista.onClick = [this] { ResetComDb(scope_.comDb); };
  form.cbGravaRegistro.onClick = [this] { storeRecording(); };
}

SettingsDialog::~SettingsDialog() = default;

IniFile& SettingsDialog::settingsFile() {
  // A click after the close still stores into the right file.
  if (!file_) file_ = std::make_unique<IniFile>(scope_.files, scope_.settingsFile);
  return *file_;
}

void SettingsDialog::open() {
  file_ = std::make_unique<IniFile>(scope_.files, scope_.settingsFile);
  form.cbAutoGrava.setChecked(file_->readBool(kSettingsSection, kAutoWriteKey, false));
  form.cbLimpaLista.setChecked(file_->readBool(kSettingsSection, kClearComDbKey, false));
  form.cbIniciarModoTeste.setChecked(file_->readBool(kSettingsSection, kAutoTestKey, false));
  // Comes from the settings in memory, not the file: fixSpeed() stores no key, so a speed fixed by
  // hand lasts only as long as those settings.
  form.cbBaudRate.setChecked(scope_.settings.fixedBaud);
  // Starts ticked: only a stored "off" changes it, so a missing key writes nothing.
  form.cbGravaRegistro.setChecked(file_->readBool(kSettingsSection, kRecordKey, true));
  if (scope_.record && scope_.record->forbidden()) {
    // The stored choice stays for the next run; this run records nothing, and the box says why.
    form.cbGravaRegistro.setChecked(false);
    form.cbGravaRegistro.setEnabled(false);
    form.cbGravaRegistro.setHint("Desligado nesta execução: o programa foi aberto com --no-record"_cp);
  }
}

void SettingsDialog::close() { file_.reset(); }

void SettingsDialog::storeSetting(const CheckBox& box, const char* key, bool& flag) {
  scope_.trouble.write([&] { settingsFile().writeBool(kSettingsSection, key, box.checked()); });
  flag = box.checked();
}

void SettingsDialog::fixSpeed() {
  // The list is set to the port's present speed before it is shown, so ticking the box starts from
  // the speed in use.
  form.cmbBaud.setItemIndex(static_cast<int>(speedIndexOf(scope_.port.baudRate())));
  form.cmbBaud.setVisible(form.cbBaudRate.checked());
  scope_.settings.fixedBaud = form.cbBaudRate.checked();
}

void SettingsDialog::storeRecording() {
  // Also covers a click raised by open() unticking the box itself, which would otherwise store
  // "off" over the technician's choice.
  if (scope_.record && scope_.record->forbidden()) return;  // the command line decided this run
  scope_.trouble.write([&] { settingsFile().writeBool(kSettingsSection, kRecordKey, form.cbGravaRegistro.checked()); });
  if (scope_.record) scope_.record->setEnabled(form.cbGravaRegistro.checked());
}

}  // namespace lumtor
