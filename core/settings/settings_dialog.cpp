#include "core/settings/settings_dialog.h"

namespace lumtor {

SettingsDialog::SettingsDialog(Context& ctx) : ctx_(ctx) {
  form.cbAutoGrava.onClick = [this] { cbAutoGravaClick(); };
  form.cbLimpaLista.onClick = [this] { cbLimpaListaClick(); };
  form.cbIniciarModoTeste.onClick = [this] { cbIniciarModoTesteClick(); };
  form.cbBaudRate.onClick = [this] { cbBaudRateClick(); };
  form.cmbBaud.onChange = [this] { cmbBaudChange(); };
  form.sbLimpaLista.onClick = [this] { sbLimpaListaClick(); };
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::FormCreate() {}
void SettingsDialog::FormClose() {}
void SettingsDialog::cbAutoGravaClick() {}
void SettingsDialog::cbLimpaListaClick() {}
void SettingsDialog::cbIniciarModoTesteClick() {}
void SettingsDialog::cbBaudRateClick() {}
void SettingsDialog::cmbBaudChange() {}
void SettingsDialog::sbLimpaListaClick() {}

}  // namespace lumtor
