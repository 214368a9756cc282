#include "core/settings/settings_dialog.h"

#include "core/ports/com_db.h"
#include "core/serial/link.h"
#include "core/settings/program_settings.h"

namespace lumtor {

namespace {
constexpr int kCustomSpeedItem = 3;  // "230400"
}

SettingsDialog::SettingsDialog(Context& ctx) : ctx_(ctx) {
  form.cbAutoGrava.onClick = [this] { cbAutoGravaClick(); };
  form.cbLimpaLista.onClick = [this] { cbLimpaListaClick(); };
  form.cbIniciarModoTeste.onClick = [this] { cbIniciarModoTesteClick(); };
  form.cbBaudRate.onClick = [this] { cbBaudRateClick(); };
  form.cmbBaud.onChange = [this] { cmbBaudChange(); };
  form.sbLimpaLista.onClick = [this] { sbLimpaListaClick(); };
}

SettingsDialog::~SettingsDialog() = default;

IniFile& SettingsDialog::settingsFile() {
  // A click after the close still stores into the right file.
  if (!settings_) settings_ = std::make_unique<IniFile>(settingsFilePath(ctx_));
  return *settings_;
}

void SettingsDialog::FormCreate() {
  settings_ = std::make_unique<IniFile>(settingsFilePath(ctx_));
  form.cbAutoGrava.setChecked(settings_->readBool(kSettingsSection, kAutoWriteKey, false));
  form.cbLimpaLista.setChecked(settings_->readBool(kSettingsSection, kClearComDbKey, false));
  form.cbIniciarModoTeste.setChecked(settings_->readBool(kSettingsSection, kAutoTestKey, false));
  form.cbBaudRate.setChecked(ctx_.vars.FixedBaud);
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
  int item = kCustomSpeedItem;  // also the start speed 9600, which the box does not offer
  switch (ctx_.port.baudRate()) {
    case BaudRate::br115200: item = 0; break;
    case BaudRate::br57600: item = 1; break;
    case BaudRate::br38400: item = 2; break;
    default: break;
  }
  form.cmbBaud.setItemIndex(item);
  form.cmbBaud.setVisible(form.cbBaudRate.checked());
  ctx_.vars.FixedBaud = form.cbBaudRate.checked();
}

void SettingsDialog::cmbBaudChange() {
  switch (form.cmbBaud.itemIndex()) {
    case 0: SetStandardBaud(ctx_.port, BaudRate::br115200); break;
    case 1: SetStandardBaud(ctx_.port, BaudRate::br57600); break;
    case 2: SetStandardBaud(ctx_.port, BaudRate::br38400); break;
    default: SetCustomBaud(ctx_.port, 230400); break;  // "230400", or a typed text
  }
}

void SettingsDialog::sbLimpaListaClick() { ResetComDb(ctx_); }

}  // namespace lumtor
