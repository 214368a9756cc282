#pragma once
// The settings dialog fmConfiguracao: its controls and their initial state.
#include <vector>

#include "core/ui/controls.h"

namespace lumtor {

struct SettingsForm {
  // `speeds`: the fixed speeds the list offers, as the line knows them.
  explicit SettingsForm(std::vector<Bytes> speeds);
  Bytes caption;
  Button sbLimpaLista;
  CheckBox cbAutoGrava, cbLimpaLista, cbIniciarModoTeste, cbBaudRate;
  ComboBox cmbBaud;
  CheckBox cbGravaRegistro;  // ticked at creation, as the setting is on unless stored off
};

}  // namespace lumtor
