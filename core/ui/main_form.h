#pragma once
// The main window fmLumtor: every control a technician works with, in its initial state.
#include "core/events/timer.h"
#include "core/ui/controls.h"

namespace lumtor {

struct MainForm {
  explicit MainForm(EventLoop& loop);

  static constexpr int kPagePorta = 0;
  static constexpr int kPageConfiguracao = 1;
  static constexpr int kPageModoTeste = 2;
  static constexpr int kPageComunicacao = 3;

  Bytes caption;

  // Tool bar.
  Button ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton6, Manual, ToolButton7;

  // Upper panel.
  PageControl PageControl1;
  Label Label6, lbTERM;
  CheckBox CheckBox1;

  // Page 0 "Porta".
  Edit edPorta;
  Button btnIniciar, btnParar, btnCancelar;
  ListBox lbListaCOM;
  MenuItem Atualiza1;

  // Page 1 "Configuração".
  Label lbBaud, lbVelocidade, lbRetornoEsc;
  ComboBox cbSTBAUD, cbSTVEL485, cbESC;
  Button btSTBAUD, btSTVEL485, btESC, btnGravar, btnRestStatus;

  // Page 2 "Modo Teste".
  Button btnIniciaModoTeste, btnPararModoTeste;
  Label lbTM, lbMSG, lbBytes;
  Edit edTM;
  ComboBox edMsg;
  Button btnMsg, btnLimpa;

  // Page 3 "Comunicação".
  CheckBox cbAdd, cbHexa, cbNLinhas;
  Button sbClear;
  Memo mmComunicacao;

  // Lower panels and status bar.
  Memo mmLog;
  MenuItem AbrirRegistros1, SalvarComo1;  // the log memo's pop-up menu
  Grid sgMonitor;
  StatusBar StatusBar1;

  // Components without a window.
  Timer tmLocaliza, tmPrograma, tmConfig, tmLocalizaCOM;
};

}  // namespace lumtor
