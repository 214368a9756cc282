#pragma once
// The main window fmLumtor: every control a technician works with, in its initial state.
#include <array>
#include <vector>

#include "core/ui/controls.h"

namespace lumtor {

// The values each of the switcher's three setting boxes offers.
struct SettingChoices {
  std::vector<Bytes> serialSpeeds, rs485Speeds, escVersions;
};

// One of the "Configuração" page's rows: a setting's label, its box and its read button.
struct SettingRow {
  Label& label;
  ComboBox& box;
  Button& button;
};

struct MainForm {
  explicit MainForm(SettingChoices choices);

  // The page's three rows, top to bottom, as each window lays them out.
  std::array<SettingRow, 3> settingRows() {
    return {{{lbBaud, cbSTBAUD, btSTBAUD}, {lbVelocidade, cbSTVEL485, btSTVEL485}, {lbRetornoEsc, cbESC, btESC}}};
  }

  static constexpr int kPagePorta = 0;
  static constexpr int kPageConfiguracao = 1;
  static constexpr int kPageModoTeste = 2;
  static constexpr int kPageComunicacao = 3;
  static constexpr int kLogRowWidth = 50;  // characters on one row of the log memo

  Bytes caption;

  // Tool bar.
  Button tbExplorar;
  Button tbGerenciador;  // "Gerenciador de Dispositivos"
  Button tbArquivoConfiguracao;
  Button tbGerarArquivo;
  Button tbConfiguracaoPrograma;
  Button tbAjuda;
  Button tbImagemComutadora;

  // Upper panel.
  PageControl pcPaginas;  // the four pages
  Label lbTermTitulo;     // "TERM:"
  Label lbTERM;
  CheckBox cbLogEntrada;

  // Page 0 "Porta".
  Edit edPorta;
  Button btnIniciar, btnParar, btnCancelar;
  ListBox lbListaCOM;
  MenuItem miAtualiza;  // "Atualiza", the port list's pop-up menu

  // Page 1 "Configuração".
  Label lbBaud, lbVelocidade, lbRetornoEsc;  // Label1 "Baud", Label2 "Velocidade", Label3 "Retorno ESC"
  ComboBox cbSTBAUD, cbSTVEL485, cbESC;
  Button btSTBAUD, btSTVEL485, btESC, btnGravar, btnRestStatus;

  // Page 2 "Modo Teste".
  Button btnIniciaModoTeste, btnPararModoTeste;
  Label lbTM, lbMSG, lbBytes;  // Label4 "TM", Label5 "MSG:"
  Edit edTM;
  ComboBox edMsg;
  Button btnMsg, btnLimpa;
  Button btnDiagnostico;  // opens the "Diagnóstico" window

  // Page 3 "Comunicação".
  CheckBox cbAdd, cbHexa, cbNLinhas;
  Button sbClear;
  Memo mmComunicacao;

  // Lower panels and status bar.
  Memo mmLog;
  MenuItem miAbrirRegistros, miSalvarComo;  // the log memo's pop-up menu
  Grid sgMonitor;
  StatusBar stbStatus;  // "STATUS" and the connection
};

}  // namespace lumtor
