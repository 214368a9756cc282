#pragma once
// The "Diagnóstico" window: how each terminal and the line behaved while test mode ran, and the
// report of the installation.
#include "core/ui/controls.h"
#include "core/ui/timeline_chart.h"

namespace lumtor {

struct DiagnosticsForm {
  DiagnosticsForm();

  static constexpr int kTableColumns = 8;
  static constexpr int kTableRows = 12;  // headings, then terminals 00 to 10

  Bytes caption;
  Grid sgTerminais;
  Grid sgLinha;      // under the headings "Linha" and "Valor", the line's figures, one a row
  Label lbSilencio;  // while the switcher is silent, what that means; empty otherwise
  Label lbLinhaDoTempo;
  TimelineChart tlEstados;
  Label lbObservacoes;
  Memo mmObservacoes;  // typed by the technician, printed in the report
  Button btnZerar;
  Button btnSalvarRelatorio;

  // The user closes the window.
  void userClose() { onClose ? onClose() : void(); }
  std::function<void()> onClose;
};

}  // namespace lumtor
