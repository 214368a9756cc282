/*
 * Creates the settings dialog's controls in their starting state, with no handlers and no stored
 * settings applied.
 */
#include "core/ui/settings_form.h"

#include "core/serial/switcher_speeds.h"

namespace lumtor {

SettingsForm::SettingsForm()
    : caption("Configuração"_cp),
      sbLimpaLista("sbLimpaLista", {}, "Limpa lista de porta COM em uso."),
      cbAutoGrava("cbAutoGrava", "Envia gravação padrão"_cp),
      cbLimpaLista("cbLimpaLista", "Limpa lista de COM em uso"),
      cbIniciarModoTeste("cbIniciarModoTeste", "Inciar Modo Teste automático"_cp),
      cbBaudRate("cbBaudRate", "Velocidade COM"),
      cmbBaud("cmbBaud", speedItemsInTableOrder()),
      cbGravaRegistro("cbGravaRegistro", "Gravar registro da sessão"_cp, true) {
  // Starts hidden to match cbBaudRate, which starts unticked. Nothing here links the two, so code
  // that ticks the box must also show the list.
  cmbBaud.setVisible(false);
  cmbBaud.describeAs("Velocidade COM", "Velocidade fixa da porta: Iniciar abre a porta nela, sem busca");
}

}  // namespace lumtor
