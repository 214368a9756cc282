// The presenter's operations: what the window's buttons do, shared wherever the program does
// the same by itself.
#include "core/app/lumtor.h"
#include "core/device/monitor_grid.h"
#include "core/serial/serial_failure.h"

namespace lumtor {
namespace {

Bytes joinedWithLineBreaks(const std::vector<Bytes>& items) {
  Bytes all;
  for (const Bytes& item : items) all += item + "\r\n";
  return all;
}

}  // namespace

void Lumtor::findSwitcher() {
  Dialogs& dialogs = platform_.dialogs;
  if (form_.edPorta.text().empty()) {
    dialogs.messageBox("Selecione a porta COM", "Aviso", MessageIcon::Warning);
    return;
  }
  try {
    if (!openNamedPort()) return;
  } catch (...) {
    // The port is named first; what the system said about it follows, with what to do.
    dialogs.messageBox(withAdvice("Falha ao abrir a porta " + form_.edPorta.text(), std::current_exception()),
                       "Erro", MessageIcon::Error);
    form_.mmLog.addLine("Falha!");
    return;
  }
  form_.mmLog.clear();
  search_.start(settings_.fixedBaud);
  form_.btnParar.setEnabled(true);
  form_.btnIniciar.setEnabled(false);
}

bool Lumtor::openNamedPort() {
  normalisePortField();
  resetConfiguration();
  if (line_.open()) return true;

  const std::vector<Bytes>& listed = form_.lbListaCOM.items();
  if (!listed.empty() && joinedWithLineBreaks(listed).find(form_.edPorta.text()) == Bytes::npos) {
    platform_.dialogs.messageBox(Bytes("Porta ") + form_.edPorta.text() + " não localizada!"_cp, "Aviso",
                                 MessageIcon::Warning);
    return false;
  }
  port_.Port = form_.edPorta.text();
  port_.OpenPort();
  return true;
}

void Lumtor::stopPort() {
  search_.release();
  port_.ClosePort();
  form_.mmLog.addLine("Porta COM fechada!");
  testMode_.portClosed();
  form_.btnParar.setEnabled(false);
  form_.btnIniciar.setEnabled(true);
}

void Lumtor::resetConfiguration() {
  testMode_.clearMonitor();
  form_.mmLog.clear();
  exchange_.clear();
  search_.rewind();
  testMode_.rewind();
}

void Lumtor::startTestMode() {
  try {
    openFromPortField();
    testMode_.start();
  } catch (...) {
    platform_.dialogs.messageBox(withAdvice("Falha ao abrir a porta COM", std::current_exception()), "ERRO",
                                 MessageIcon::Error);
  }
}

void Lumtor::stopTestMode() {
  testMode_.stop();
  if (settings_.autoTest && form_.pcPaginas.activePage() != MainForm::kPageComunicacao) {
    form_.pcPaginas.setActivePage(MainForm::kPagePorta);
    stopPort();
  }
}

void Lumtor::pageChosen() {
  const int page = form_.pcPaginas.activePage();
  if (page == MainForm::kPageComunicacao) {
    stopTestMode();
    form_.mmLog.clear();
    terminal_.enter();
    // An open error goes to the error report and ends the page change here.
    openFromPortField();
  }
  form_.cbLogEntrada.setVisible(page == MainForm::kPageModoTeste);
}

void Lumtor::openFromPortField() {
  if (line_.open() || form_.edPorta.text().empty()) return;
  port_.Port = form_.edPorta.text();
  if (port_.baudRate() == BaudRate::br9600) SetStandardBaud(port_, BaudRate::br115200);
  port_.OpenPort();
  showConnected();
  form_.btnIniciar.setEnabled(false);
  form_.btnParar.setEnabled(true);
}

void Lumtor::showConnected() {
  const char* suffix = kSwitcherSpeeds[speedIndexOf(port_.baudRate())].statusText;
  form_.stbStatus.setPanel(1, "Conectado [" + form_.edPorta.text() + suffix);
}

void Lumtor::sendMessage() {
  if (!line_.open()) return;
  const long long terminal = testMode_.selectedTerminal();
  if (form_.edMsg.text().empty()) form_.edMsg.setItemIndex(0);
  form_.lbBytes.setCaption(messageLengthText(form_.edMsg.text()));
  messages_.sendText(terminal, form_.edMsg.text());
}

void Lumtor::clearTerminalDisplay() {
  if (!line_.open()) return;
  messages_.clearDisplay(testMode_.selectedTerminal(), form_.edTM.text());
}

void Lumtor::adapterGone(const EDeviceGone& gone) {
  // Also a test mode whose tick already failed on the dead line shows itself running.
  const bool testModeRan = testMode_.shownRunning();
  const Bytes lostPort = port_.Port;
  exchange_.stopReadBack();
  testMode_.abandon();
  form_.mmLog.addLine(timeStamp() + " - Adaptador removido: " + lostPort + " (" + gone.devicePath() + ")");
  // What "Parar" does: the search ends, the port closes, the buttons offer "Iniciar" again. The
  // search's timer goes off now rather than at a last idle tick.
  search_.halt();
  stopPort();
  testMode_.clearMonitor();
  adapterReturn_.adapterLeft(lostPort, testModeRan);
}

}  // namespace lumtor
