// The presenter's operations: what the window's buttons do, shared wherever the program does
// the same by itself.
#include "core/app/lumtor.h"
#include "core/ui/monitor_grid.h"
#include "core/serial/serial_failure.h"

namespace lumtor {
// Opens the port if needed, then starts the search. An empty field, an unlisted name or a failed
// opening returns before the search and before the buttons are switched.
void Lumtor::findSwitcher() {
  Dialogs& dialogs = platform_.dialogs;
  if (form_.edPorta.text().empty()) {
    dialogs.messageBox("Selecione a porta COM", "Aviso", MessageIcon::Warning);
    return;
  }
  try {
    // On false, openNamedPort has already shown its own warning.
    if (!openNamedPort()) return;
  } catch (...) {
    // The port is named first; what the system said about it follows, with what to do.
    dialogs.messageBox(openFailureText(form_.edPorta.text(), std::current_exception()), "Erro", MessageIcon::Error);
    form_.mmLog.addLine("Falha!");
    return;
  }
  form_.mmLog.clear();
  session_.bringUp.find();
  form_.btnParar.setEnabled(true);
  form_.btnIniciar.setEnabled(false);
}

bool Lumtor::openNamedPort() {
  // Done first, so that the list check and the opening below use the same spelling of the name.
  normalisePortField();
  resetConfiguration();
  // A port still open after the reset is kept, and its name is not checked against the list.
  if (session_.bringUp.portOpen()) return true;

  if (!listNames(form_.lbListaCOM.items(), form_.edPorta.text())) {
    platform_.dialogs.messageBox(unlistedPortText(form_.edPorta.text()), "Aviso", MessageIcon::Warning);
    return false;
  }
  session_.bringUp.open(form_.edPorta.text());
  return true;
}

void Lumtor::stopPort() { session_.bringUp.stop(); }

void Lumtor::resetConfiguration() {
  session_.bringUp.reset();
  form_.mmLog.clear();
}

void Lumtor::startTestMode() {
  try {
    session_.bringUp.startTestMode(form_.edPorta.text());
  } catch (...) {
    platform_.dialogs.messageBox(withAdvice("Falha ao abrir a porta COM", std::current_exception()), "ERRO",
                                 MessageIcon::Error);
  }
}

void Lumtor::stopTestMode() { session_.bringUp.stopTestMode(); }

// Only the terminal page opens the port by itself.
void Lumtor::pageChosen() {
  const int page = form_.pcPaginas.activePage();
  if (page == MainForm::kPageComunicacao) {
    session_.bringUp.terminalEntered();
    form_.mmLog.clear();
    terminal_.enter();
    form_.mmComunicacao.setFocus();
    // An open error goes to the error report and ends the page change here.
    session_.bringUp.openByName(form_.edPorta.text());
  }
  // Not reached when openByName throws, so the box then keeps its former visibility.
  form_.cbLogEntrada.setVisible(page == MainForm::kPageModoTeste);
}

void Lumtor::relayoutTerminal() {
  terminal_.relayout();
  form_.mmComunicacao.setFocus();
}

void Lumtor::showConnected() {
  // The speed comes from the port, not from a setting box. The text below opens a bracket, and
  // whatever follows the port name is left to the speed's statusText.
  const char* suffix = kSwitcherSpeeds[speedIndexOf(session_.port.baudRate())].statusText;
  form_.stbStatus.setPanel(1, "Conectado [" + form_.edPorta.text() + suffix);
}

void Lumtor::sendMessage() {
  if (!session_.line.open()) return;
  // An empty message becomes the first entry of the box's list, so the byte count and the sending
  // below both use that entry.
  if (form_.edMsg.text().empty()) form_.edMsg.setItemIndex(0);
  form_.lbBytes.setCaption(messageLengthText(form_.edMsg.text()));
  session_.sendText(form_.edMsg.text());
}

void Lumtor::clearTerminalDisplay() {
  if (!session_.line.open()) return;
  session_.clearDisplay(form_.edTM.text());
}

}  // namespace lumtor
