// The presenter's side of the activities' events: what each shows in the window.
#include "core/app/lumtor.h"
#include "core/device/terminal_keys.h"
#include "core/ui/monitor_grid.h"

namespace lumtor {
namespace {

// A key typed on a terminal, as the log mirrors it while "Log de entrada" is ticked.
void mirrorKey(Memo& log, char key) {
  // Enter is mirrored as the two letters "Cr", so the keys A and Enter leave "ACr" in an empty
  // log. The clear key empties the whole log.
  switch (terminalKeyOf(key)) {
    case TerminalKey::Backspace: log.removeLastCharacter(); break;
    case TerminalKey::Enter: log.appendText("Cr"); break;
    case TerminalKey::Clear: log.clear(); break;
    case TerminalKey::Plain: log.appendText(Bytes(1, key)); break;
  }
}

}  // namespace

// No separator is added between the stamp and the text, so searchLogText must bring its own; the
// same holds for the text given to asking.
void Lumtor::tryingSpeed(const SwitcherSpeed& speed) { form_.mmLog.addLine(timeStamp() + speed.searchLogText); }

// The system's reason is left out of the log line, which names only the port and the speed,
// because the search goes on with the other speeds. Accented literals carry _cp, as the window's
// texts are in code page 1252; plain ASCII is the same there and needs no conversion.
void Lumtor::speedRefused(const SwitcherSpeed& speed, const std::string&) {
  form_.mmLog.addLine(timeStamp() + " - A porta " + session_.port.Port + " não aceita "_cp + std::to_string(speed.bitsPerSecond) +
                      " bit/s: a busca segue sem essa velocidade.");
}

// Emptied after each pass without an answer, so the lines of repeated passes do not pile up.
void Lumtor::passUnanswered() { form_.mmLog.clear(); }

// The reply replaces the lines of the search instead of following them.
void Lumtor::replied(const Bytes& reply) {
  form_.mmLog.setText(reply);
  showConnected();
}

// Leads to the configuration page whether the search was a first one or followed a write, so the
// flag is not used.
void Lumtor::found(bool) { form_.pcPaginas.setActivePage(MainForm::kPageConfiguracao); }

void Lumtor::cancelled() { form_.mmLog.addLine("Busca Cancelada!"); }

void Lumtor::noAnswer() { form_.mmLog.setText("Sem Resposta!"); }

void Lumtor::searchFailed(const std::string& failure) {
  // Names the port object's own port, not the text of the port field, which the user may have
  // changed meanwhile.
  form_.mmLog.addLine("Busca interrompida: falha na porta " + session_.port.Port + " - " + failure);
}

void Lumtor::backToPort() { form_.pcPaginas.setActivePage(MainForm::kPagePorta); }

void Lumtor::queryOnClosedPort() {
  form_.mmLog.setText("Porta COM fechada!");
  form_.pcPaginas.setActivePage(MainForm::kPagePorta);
}

void Lumtor::asking(const char* logText) { form_.mmLog.addLine(timeStamp() + logText); }

void Lumtor::writing() { form_.mmLog.clear(); }

void Lumtor::written() {
  form_.mmLog.clear();
  form_.mmLog.addLine("Gravação enviada...Aguarde!"_cp);
}

void Lumtor::readBackComplete(bool testModeFollows) {
  // Without a test mode to follow, the page stays as it is.
  if (testModeFollows) form_.pcPaginas.setActivePage(MainForm::kPageModoTeste);
}

// The result is a pointer to member, so callers apply it to their form with form_.*boxOf(setting).
// EscVersion takes the return after the switch.
ComboBox MainForm::*Lumtor::boxOf(SwitcherSetting setting) {
  switch (setting) {
    case SwitcherSetting::SerialSpeed: return &MainForm::cbSTBAUD;
    case SwitcherSetting::Rs485Speed: return &MainForm::cbSTVEL485;
    case SwitcherSetting::EscVersion: break;
  }
  return &MainForm::cbESC;
}

void Lumtor::settingChanged(SwitcherSetting setting, const SettingValue& value) {
  // A text typed by hand is in its box already.
  ComboBox& box = form_.*boxOf(setting);
  if (value.origin == SettingValue::Origin::Typed) return;
  if (value.known()) {
    // The code is used directly as the item's index, so the box's list must stand in the order of
    // the codes: code 2 selects the third item.
    box.setItemIndex(value.code);
  } else {
    // A value that is not known leaves the box empty, so no earlier value appears to be current.
    box.setText({});
  }
}

void Lumtor::settingBoxChanged(SwitcherSetting setting) {
  const ComboBox& box = form_.*boxOf(setting);
  // Both index and text are passed, since a text typed by hand need not be an item of the list.
  session_.bringUp.choose(setting, box.itemIndex(), box.text());
}

void Lumtor::shownRunning(bool running) {
  form_.btnIniciaModoTeste.setEnabled(!running);
  form_.btnPararModoTeste.setEnabled(running);
}

void Lumtor::statusRead(int terminal, bool onLine) {
  Grid& grid = form_.sgMonitor;
  grid.setCell(1, monitorRowOf(terminal), onLine ? "ON" : "OFF");
  // Going off line also empties the data column, so old input does not stand beside "OFF". Going
  // on line leaves that column alone.
  if (!onLine) grid.setCell(2, monitorRowOf(terminal), {});
}

void Lumtor::keyRead(int terminal, char key, const Bytes& data) {
  // Comes before the row check because the function is handed the log as well, so it runs even for
  // a terminal that has no row in the grid.
  Bytes shown = FormatMonitorData(form_.mmLog, data);
  if (hasMonitorRow(terminal)) form_.sgMonitor.setCell(2, monitorRowOf(terminal), std::move(shown));
  // Independent of the grid: keys of a terminal without a row are mirrored too.
  if (form_.cbLogEntrada.checked()) mirrorKey(form_.mmLog, key);
}

void Lumtor::selected(const Bytes& terminal) { form_.lbTERM.setCaption(terminal); }

void Lumtor::monitorCleared() { ResetMonitorGrid(form_.sgMonitor); }

void Lumtor::olderFormat() { form_.mmLog.setText("Versão ESC 2.0\r\nConfigure para Versão ESC 3.0"_cp); }

void Lumtor::switcherSilent() {
  form_.mmLog.addLine(timeStamp() +
                      " - A comutadora não responde: verifique se está ligada, o cabo até o adaptador e a "
                      "velocidade da porta. Os terminais continuam sendo consultados."_cp);
}

void Lumtor::switcherAnswering() { form_.mmLog.addLine(timeStamp() + " - A comutadora voltou a responder."); }

void Lumtor::adapterEchoes() {
  form_.mmLog.addLine(timeStamp() +
                      " - O adaptador devolve tudo o que o programa envia (eco), como fazem os conversores "
                      "RS-485 de dois fios; o programa reconhece esse eco e o descarta."_cp);
}

void Lumtor::finished() { form_.mmLog.setText("Modo teste finalizado!"); }

void Lumtor::writeRefused() {
  failedQuietly("nothing was written: no setting box holds a value of its list");
}

void Lumtor::echoFailed(const std::string& failure) { platform_.dialogs.quietFailure(failure); }

void Lumtor::refreshFailed(const std::string& failure) { failedQuietly(failure); }

// Opens no message box itself; the start-up, a refused write and a failed refresh of the port list
// all end here.
void Lumtor::failedQuietly(const std::string& failure) {
  platform_.dialogs.quietFailure(failure);
  session_.recorder.note(record::StateChange::QuietFailure, failure);
}

void Lumtor::typed(const Bytes& text) { form_.mmLog.appendText(text); }

void Lumtor::cleared() { form_.mmLog.clear(); }

void Lumtor::portsListed(std::vector<Bytes> entries, std::vector<std::string> hints) {
  form_.lbListaCOM.setItems(std::move(entries), std::move(hints));
}

void Lumtor::listNote(Bytes note) { form_.lbListaCOM.setPlaceholderText(std::move(note)); }

void Lumtor::portHidden(const Bytes& text) { form_.mmLog.addLine(timeStamp() + " - " + text); }

// Puts the buttons in the state findSwitcher leaves them in, for an opening that did not go
// through it.
void Lumtor::portOpenedByName() {
  showConnected();
  form_.btnIniciar.setEnabled(false);
  form_.btnParar.setEnabled(true);
}

// The buttons are switched on this event and not in stopPort, so they follow the port whatever
// made it stop.
void Lumtor::portStopped() {
  form_.mmLog.addLine("Porta COM fechada!");
  form_.btnParar.setEnabled(false);
  form_.btnIniciar.setEnabled(true);
}

void Lumtor::receiveFailed(const std::string& failure) {
  form_.mmLog.addLine("Recepção interrompida: falha na porta "_cp + session_.port.Port + " - " + failure);
}

void Lumtor::adapterRemoved(const Bytes& port, const std::string& devicePath) {
  form_.mmLog.addLine(timeStamp() + " - Adaptador removido: " + port + " (" + devicePath + ")");
}

bool Lumtor::stillAsLeft(const Bytes& port) {
  // An exact comparison: for "COM3" a field holding "com3" or "COM4" gives false.
  return form_.edPorta.text() == port;
}

void Lumtor::adapterReturned(const Bytes& port) {
  form_.mmLog.addLine(timeStamp() + " - Adaptador reconectado: " + port);
}

}  // namespace lumtor
