/*
 * Builds the settings dialog's controls with their starting states and moves the offered speeds
 * into the speed box; stored settings are not read here.
 */
#include "core/ui/settings_form.h"


namespace lumtor {

SettingsForm::SettingsForm(std::vector<Bytes> speeds)
    : caption("Configuração"_cp),
      sbLimpaLista("sbLimpaLista", {}, "Limpa lista de porta COM em uso."),
      cbAutoGrava("cbAutoGrava", "Envia gravação padrão"_cp),
      cbLimpaLista("cbLimpaLista", "Limpa lista de COM em uso"),
      cbIniciarModoTeste("cbIniciarModoTeste", "Inciar Modo Teste automático"_cp),
      cbBaudRate("cbBaudRate", "Velocidade COM"),
      cmbBaud("cmbBaud", std::move(speeds)),
      cbGravaRegistro("cbGravaRegistro", "Gravar registro da sessão"_cp, true) {
  // Hidden to match cbBaudRate, which starts unticked; showing it later is left to other code.
  cmbBaud.setVisible(false);
  cmbBaud.describeAs("Velocidade COM", "Velocidade fixa da porta: Iniciar abre a porta nela, sem busca");
}

}  // namespace lumtor
