/*
 * Builds the diagnostics window in its starting state. The initialiser list creates the controls,
 * then the body writes the heading row of both grids and sets spoken names. No handlers or figures
 * are attached here, so rows from 1 down stay unfilled until other code sets them.
 */
#include "core/ui/diagnostics_form.h"

#include "core/diagnostics/figures_text.h"

namespace lumtor {

DiagnosticsForm::DiagnosticsForm()
    : caption("Diagnóstico"_cp),
      sgTerminais("sgTerminais", kTableColumns, kTableRows),
      sgLinha("sgLinha", 2, kLineFigureCount + 1),
      lbSilencio("lbSilencio", {}),
      lbLinhaDoTempo("lbLinhaDoTempo", "Linha do tempo"),
      tlEstados("tlEstados"),
      lbObservacoes("lbObservacoes", "Observações"_cp),
      mmObservacoes("mmObservacoes"),
      btnZerar("btnZerar", "Zerar", "Esquece as contagens e recomeça agora"_cp),
      btnSalvarRelatorio("btnSalvarRelatorio", "Salvar relatório..."_cp, "Salva o relatório de instalação em PDF"_cp) {
  // Row 0 holds the headings, which puts terminal 00 on row 1 and terminal 10 on row 11. The list
  // is indexed unchecked, so it must hold at least kTableColumns names.
  const std::vector<std::string>& columns = terminalColumns();
  for (int column = 0; column < kTableColumns; ++column) {
    sgTerminais.setCell(column, 0, utf8ToCp1252(columns[static_cast<std::size_t>(column)]));
  }
  sgLinha.setCell(0, 0, "Linha");
  sgLinha.setCell(1, 0, "Valor");
  sgTerminais.describeAs("Terminais", "Consultas, respostas, quedas e teclas de cada terminal 00 a 10");
  sgLinha.describeAs("Linha", "Tempos da rodada e da resposta, silêncios e bytes descartados"_cp);
  tlEstados.describeAs("Linha do tempo",
                       "Estado de cada terminal ao longo da sessão: verde ON, vermelho OFF, cinza desconhecido"_cp);
  mmObservacoes.describeAs("Observações"_cp, "Texto livre impresso no relatório"_cp);
  btnSalvarRelatorio.setKeys('S');
}

}  // namespace lumtor
