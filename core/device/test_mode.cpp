#include "core/device/test_mode.h"

#include <optional>

#include "core/device/commands.h"
#include "core/device/monitor_grid.h"
#include "core/serial/link.h"

namespace lumtor {
namespace {

constexpr char kBackspace = 0x08;
constexpr char kEnter = 0x0D;
constexpr char kDelete = 0x7F;

// The switcher writes addresses as two ASCII digits; anything else is line noise, not an
// address, even where a lenient number reader would make something of it (" 5", "-5", "$A").
std::optional<int> addressOf(const Bytes& text) {
  if (text.size() != 2 || !isDigit(text[0]) || !isDigit(text[1])) return std::nullopt;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

void TestMode::btnIniciaModoTesteClick() {
  MainForm& f = ctx_.form;
  ProgramState& v = ctx_.vars;
  try {
    OpenPortFromPortField(ctx_);
    v.PollDue = true;
    v.PollIndex = 0;
    v.RxBuffer.clear();
    bool open = ctx_.port.Connected();
    v.SearchActive = !open;
    f.tmPrograma.setEnabled(open);
    if (open) noteState(ctx_, record::StateChange::TestModeStarted);
    // Also without an open port: "Parar" is then the way back.
    f.btnIniciaModoTeste.setEnabled(false);
    f.btnPararModoTeste.setEnabled(true);
  } catch (...) {
    ctx_.platform.dialogs.messageBox(withAdvice("Falha ao abrir a porta COM", std::current_exception()), "ERRO",
                                     MessageIcon::Error);
  }
}

void TestMode::btnPararModoTesteClick() {
  MainForm& f = ctx_.form;
  ctx_.vars.SearchActive = true;
  if (f.btnPararModoTeste.enabled()) noteState(ctx_, record::StateChange::TestModeStopped);
  f.tmPrograma.setEnabled(false);
  ResetMonitorGrid(f.sgMonitor);
  f.btnIniciaModoTeste.setEnabled(true);
  f.btnPararModoTeste.setEnabled(false);
  if (ctx_.vars.AutoTest && f.PageControl1.activePage() != MainForm::kPageComunicacao) {
    f.PageControl1.setActivePage(MainForm::kPagePorta);
    f.btnParar.click();
  }
}

void TestMode::tmProgramaTimer() {
  MainForm& f = ctx_.form;
  ProgramState& v = ctx_.vars;
  // The loop looks at a busy line only now and then; without what has arrived meanwhile, the
  // first half of a status event could pass for the ESC 2.0 marker. Taken while the timer still
  // runs, so that all of it is kept for this tick.
  ctx_.port.AnnounceWaiting();
  f.tmPrograma.setEnabled(false);

  if (EventAtFront(v.RxBuffer).kind == FrontEventKind::Esc20Marker) {
    // The older ESC 2.0 format: its events cannot be read here.
    f.mmLog.setText("Versão ESC 2.0\r\nConfigure para Versão ESC 3.0"_cp);
    f.btnPararModoTeste.click();
    return;
  }

  // RxBuffer cannot change during the tick (arrivals are handled between handlers), so the
  // passes walk it with a cursor and the used bytes go in one erase. No pass writes, so none
  // can fail: the keys' echoes leave together after the passes.
  std::size_t at = 0;
  while (at + 3 <= v.RxBuffer.size()) at += readEvent(at);
  v.RxBuffer.erase(0, at);
  sendEchoes();

  if (v.PollDue) {
    ctx_.port.SendBytes(StatusPollCommand(v.PollIndex));
    v.PollDue = false;
    v.PollIndex = v.PollIndex >= kLastPolledTerminal ? 0 : v.PollIndex + 1;
  }

  if (!v.SearchActive && f.PageControl1.activePage() == MainForm::kPageModoTeste) {
    f.tmPrograma.setEnabled(true);
    return;
  }
  finish();
}

void TestMode::finish() {
  MainForm& f = ctx_.form;
  noteState(ctx_, record::StateChange::TestModeStopped);
  f.mmLog.setText("Modo teste finalizado!");
  f.btnIniciaModoTeste.setEnabled(true);
  f.btnPararModoTeste.setEnabled(false);
  ResetMonitorGrid(f.sgMonitor);
}

std::size_t TestMode::readEvent(std::size_t at) {
  // At most one event's bytes: an ESC with only two bytes behind it is then no event at all.
  FrontEvent event = EventAtFront(ctx_.vars.RxBuffer.substr(at, 4));
  switch (event.kind) {
    case FrontEventKind::TerminalStatus: return readStatusEvent(event);
    case FrontEventKind::Key: return readKeyEvent(event, at);
    default: return 1;  // starts no event
  }
}

std::size_t TestMode::readStatusEvent(const FrontEvent& event) {
  std::optional<int> address = addressOf(event.addressText);
  if (!address) return 4;  // the whole event is lost, and no poll follows from it
  // Addresses above 10 have no row: the grid and the selection stay as they are.
  if (hasMonitorRow(*address)) showStatus(*address, event.value);
  ctx_.vars.PollDue = true;
  return 4;
}

void TestMode::showStatus(int n, char status) {
  MainForm& f = ctx_.form;
  if (status == 0) {
    f.sgMonitor.setCell(1, monitorRowOf(n), "OFF");
    f.sgMonitor.setCell(2, monitorRowOf(n), {});
  } else {
    f.sgMonitor.setCell(1, monitorRowOf(n), "ON");
    // Follow a terminal coming on line when the selected one is known to be off.
    long long t = integerOr(f.lbTERM.caption(), 0);
    if (hasMonitorRow(t) && f.sgMonitor.cell(1, monitorRowOf(static_cast<int>(t))) == "OFF") {
      f.lbTERM.setCaption(f.sgMonitor.cell(0, monitorRowOf(n)));
    }
  }
}

std::size_t TestMode::readKeyEvent(const FrontEvent& event, std::size_t at) {
  std::optional<int> address = addressOf(event.addressText);
  if (!address) return 1;  // resume at the second byte
  int n = *address;
  char key = event.value;
  Bytes shown = FormatMonitorData(ctx_.form.mmLog, ctx_.vars.RxBuffer.substr(at + 2, 4));
  if (hasMonitorRow(n)) ctx_.form.sgMonitor.setCell(2, monitorRowOf(n), std::move(shown));
  echoKey(n, key);
  if (ctx_.form.CheckBox1.checked()) mirrorKey(key);
  return 3;
}

void TestMode::sendEchoes() {
  if (echoes_.empty()) return;
  Bytes echoes = std::move(echoes_);
  echoes_.clear();
  // A failed echo is not reported: the keys stay shown and test mode goes on. A device that
  // has left says so from the loop, and stopping then replaces the log anyway.
  try {
    ctx_.port.SendBytes(echoes);
  } catch (const EComPort&) {
  }
}

void TestMode::echoKey(int address, char key) {
  const Bytes& fill = ctx_.vars.FillChars;
  switch (key) {
    case kBackspace:
      echoes_ += CursorBackCommand(address, fill);
      echoes_ += DisplayCharCommand(address, ' ', fill);
      echoes_ += CursorBackCommand(address, fill);
      break;
    case kEnter:
      echoes_ += DisplayCharCommand(address, 'C', fill);
      echoes_ += DisplayCharCommand(address, 'r', fill);
      break;
    case kEsc:
    case kDelete:
      echoes_ += ClearDisplayCommand(address, fill);
      break;
    default:
      echoes_ += DisplayCharCommand(address, key, fill);
      break;
  }
}

void TestMode::mirrorKey(char key) {
  Memo& log = ctx_.form.mmLog;
  switch (key) {
    case kBackspace: log.removeLastCharacter(); break;
    case kEnter: log.appendText("Cr"); break;
    case kEsc:
    case kDelete: log.clear(); break;
    default: log.appendText(Bytes(1, key)); break;
  }
}

void TestMode::sgMonitorClick() {
  const Grid& grid = ctx_.form.sgMonitor;
  ctx_.form.lbTERM.setCaption(grid.cell(0, grid.row()));
}

}  // namespace lumtor
