#pragma once
// The settings dialog fmConfiguracao: its controls and their initial state.
#include "core/ui/controls.h"

namespace lumtor {

struct SettingsForm {
  SettingsForm();
  Bytes caption;
  Button sbLimpaLista;
  CheckBox cbAutoGrava, cbLimpaLista, cbIniciarModoTeste, cbBaudRate;
  ComboBox cmbBaud;
  CheckBox cbGravaRegistro;  // ticked at creation, as the setting is on unless stored off
};

}  // namespace lumtor
