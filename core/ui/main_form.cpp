/*
 * Builds the main window's controls in their idle state, before any connection or test run. The
 * initializer list gives each control its name, texts and starting values; the body then sets what
 * the constructors cannot take, such as visibility, the enabled state, spoken descriptions and
 * keys. No handlers are attached here, so a control does nothing beyond keeping its state until
 * its onClick, onChange or onKeyPress is assigned.
 */
#include "core/ui/main_form.h"

#include "core/ui/monitor_grid.h"

namespace lumtor {

// Takes choices by value and moves each of its three lists into one combo box, so choices must not
// be read again in the body. The tool bar buttons have an empty caption and carry their wording in
// the hint. Check boxes that start ticked get that state through their constructor, which runs no
// click handler, as setChecked would. The monitor grid starts with 3 * 12 = 36 empty cells; its
// headings and addresses are written by ResetMonitorGrid, not here.
MainForm::MainForm(SettingChoices choices)
    : caption("Morvane Tecnologia - Lumtor V 3.1.0.0"),
      tbExplorar("tbExplorar", {}, "Explorar"),
      tbGerenciador("tbGerenciador", {}, "Gerenciador de Dispositivos"),
      tbArquivoConfiguracao("tbArquivoConfiguracao", {}, "Arquivo de configuração"_cp),
      tbGerarArquivo("tbGerarArquivo", {}, "Gerar arquivo de configuração"_cp),
      tbConfiguracaoPrograma("tbConfiguracaoPrograma", {}, "Configuração do programa."_cp),
      tbAjuda("tbAjuda", {}, "Ajuda"),
      tbImagemComutadora("tbImagemComutadora", {}, "Ver imagem da Comutadora USB"),
      pcPaginas("pcPaginas", {"Porta", "Configuração"_cp, "Modo Teste", "Comunicação"_cp}),
      lbTermTitulo("lbTermTitulo", "TERM:"),
      lbTERM("lbTERM", "00"),
      cbLogEntrada("cbLogEntrada", "Log de entrada"),
      edPorta("edPorta"),
      btnIniciar("btnIniciar", "Iniciar", "Inicia a comunicação"_cp),
      btnParar("btnParar", "Parar", "Finaliza a comunicação"_cp),
      btnCancelar("btnCancelar", "Cancela Busca", "Cancela busca automática"_cp),
      lbListaCOM("lbListaCOM"),
      miAtualiza("miAtualiza", "Atualiza"),
      lbBaud("Label1", "Baud"),
      lbVelocidade("Label2", "Velocidade"),
      lbRetornoEsc("Label3", "Retorno ESC"),
      cbSTBAUD("cbSTBAUD", std::move(choices.serialSpeeds)),
      cbSTVEL485("cbSTVEL485", std::move(choices.rs485Speeds)),
      cbESC("cbESC", std::move(choices.escVersions)),
      btSTBAUD("btSTBAUD", "Velocidade Baud", "Velocidade da comunicação serial"_cp),
      btSTVEL485("btSTVEL485", "Velocidade 485", "Velocidade da comunicação RS485"_cp),
      btESC("btESC", "Retorno ESC", "Versão do retorno ESC"_cp),
      btnGravar("btnGravar", "Gravar", "Grava configuração"_cp),
      btnRestStatus("btnRestStatus", "Reset", "Limpa Grid do pragrama."),
      btnIniciaModoTeste("btnIniciaModoTeste", "Iniciar", "Inicia modo teste"),
      btnPararModoTeste("btnPararModoTeste", "Parar", "Finaliza modo teste"),
      lbTM("Label4", "TM"),
      lbMSG("Label5", "MSG:"),
      lbBytes("lbBytes", {}),
      edTM("edTM", "10"),
      edMsg("edMsg", {"Teste de Escrita", "12345678901234567890", "ABCDEFGHIJKLMNOPQRSTUVXWYZ0123456789012", ""}),
      btnMsg("btnMsg", "Envia Msg"),
      btnLimpa("btnLimpa", "Limpa"),
      btnDiagnostico("btnDiagnostico", "Diagnóstico"_cp, "Contagens de cada terminal e da linha; relatório de instalação"_cp),
      cbAdd("cbAdd", "Add", true),
      cbHexa("cbHexa", "Hexa", false),
      cbNLinhas("cbNLinhas", "Exibir Nº Linha"_cp, true),
      sbClear("sbClear", {}, "Limpa"),
      mmComunicacao("mmComunicacao"),
      mmLog("mmLog"),
      miAbrirRegistros("miAbrirRegistros", "Abrir registros da sessão"_cp),
      miSalvarComo("miSalvarComo", "Salvar como..."),
      sgMonitor("sgMonitor", kMonitorGridColumns, kMonitorGridRows),
      stbStatus("stbStatus", {"STATUS", "Desconectado"}) {
  cbLogEntrada.setVisible(false);
  // Both stop buttons start disabled, in step with the "Desconectado" panel: userClick then
  // ignores them, though click() from code would still run their handlers.
  btnParar.setEnabled(false);
  btnPararModoTeste.setEnabled(false);
  // Set here because ListBox's constructor takes only a name.
  lbListaCOM.setHint("Portas COM");
  // The log panel is 378 pixels wide: with its scroll bar and border, some 50 characters of its
  // bold 10-point text fit on a row, and a longer line wraps. Its 2000-line bound counts rows, so
  // the running text of the key mirror, which never breaks a line, is bounded too.
  mmLog.setRowWidth(kLogRowWidth);

  // Each field is called by its label, each memo and the grid by what they show.
  edPorta.describeAs("Porta", "Nome da porta serial da Comutadora, por exemplo COM3");
  // Nothing links a label to its field in code, so these names repeat the label captions above and
  // have to be changed together with them.
  cbSTBAUD.describeAs("Baud", "Velocidade da comunicação serial"_cp);
  cbSTVEL485.describeAs("Velocidade", "Velocidade da comunicação RS485"_cp);
  cbESC.describeAs("Retorno ESC", "Versão do retorno ESC"_cp);
  edTM.describeAs("TM", "Caracteres de preenchimento de cada comando de display");
  edMsg.describeAs("MSG", "Texto escrito no terminal escolhido por Envia Msg");
  // This label starts with an empty caption, so the spoken name is what identifies it.
  lbBytes.describeAs("Bytes da mensagem");
  mmComunicacao.describeAs("Comunicação"_cp, "Bytes recebidos da Comutadora; as teclas digitadas aqui vão para ela"_cp);
  mmLog.describeAs("Registro", "Mensagens do programa");
  sgMonitor.describeAs("Monitor",
                       "Terminais 00 a 10: endereço, ON ou OFF e últimos dados recebidos; a linha escolhida é o terminal TERM"_cp);
  pcPaginas.describeAs("Páginas"_cp);

  // The main action of each page is one Alt key away; F1 opens the manual.
  btnIniciar.setKeys('I');
  btnParar.setKeys('P');
  btnGravar.setKeys('G');
  btnIniciaModoTeste.setKeys('I');
  btnPararModoTeste.setKeys('P');
  btnMsg.setKeys('E');
  btnLimpa.setKeys('L');
  btnDiagnostico.setKeys('D');
  // With no caption there is no letter to offer, hence 0; the shortcut works from anywhere in the
  // window.
  tbAjuda.setKeys(0, "F1");
}

}  // namespace lumtor
