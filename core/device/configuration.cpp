/*
 * Asks the switcher for its three settings, writes new ones and reads them back. A query empties
 * the receive buffer, sends its command and notes in QueryKind which box is waiting;
 * takeQueryReply later turns the first reply byte into that box's index. A write sends the chosen
 * fields, starts a new search and empties the boxes. The read-back asks for each box still empty
 * and pumps events meanwhile, so replies are handled inside its wait. An empty box thus means a
 * value not yet known.
 */
#include "core/device/configuration.h"

#include "core/device/commands.h"
#include "core/device/monitor_grid.h"

namespace lumtor {
namespace {

// What "Gravar" writes when nothing is chosen: 115200 bit/s, 345 kbit/s, ESC return 3.0.
constexpr int kDefaultBaud = 1;
constexpr int kDefault485 = 1;
constexpr int kDefaultEsc = 0;

}  // namespace

bool DeviceConfiguration::portOpenOrSay() {
  if (ctx_.port.Connected()) return true;
  ctx_.form.mmLog.setText("Porta COM fechada!");
  ctx_.form.PageControl1.setActivePage(MainForm::kPagePorta);
  return false;
}

void DeviceConfiguration::query(const char* logText, const Bytes& command, PendingQuery kind) {
  if (!portOpenOrSay()) return;
  // Bytes left from earlier traffic would otherwise be taken for this reply.
  ctx_.vars.RxBuffer.clear();
  ctx_.form.mmLog.addLine(timeStamp(ctx_.platform.loop) + logText);
  ctx_.port.SendBytes(command);
  ctx_.vars.QueryKind = kind;
}

void DeviceConfiguration::btSTBAUDClick() { query(" - Velocidade Baud ", QueryBaudCommand(), PendingQuery::SerialSpeed); }
void DeviceConfiguration::btSTVEL485Click() { query(" - Velocidade 485", Query485Command(), PendingQuery::Rs485Speed); }
void DeviceConfiguration::btESCClick() { query(" - Retorno ESC ", QueryEscCommand(), PendingQuery::EscVersion); }

std::string DeviceConfiguration::settingsShown() const {
  const MainForm& f = ctx_.form;
  return cp1252ToUtf8(f.cbSTBAUD.text() + ", " + f.cbSTVEL485.text() + ", " + f.cbESC.text());
}

ComboBox* DeviceConfiguration::boxOf(PendingQuery kind) {
  switch (kind) {
    case PendingQuery::SerialSpeed: return &ctx_.form.cbSTBAUD;
    case PendingQuery::Rs485Speed: return &ctx_.form.cbSTVEL485;
    case PendingQuery::EscVersion: return &ctx_.form.cbESC;
    default: return nullptr;
  }
}

void DeviceConfiguration::takeQueryReply() {
  ProgramState& v = ctx_.vars;
  // On the communication page the buffer and the pending query are both left untouched.
  if (ctx_.form.PageControl1.activePage() == MainForm::kPageComunicacao) return;
  ComboBox* box = boxOf(v.QueryKind);
  if (!box || v.RxBuffer.empty()) return;
  // Only the first byte counts; the rest of the reply is dropped with it.
  box->setItemIndex(QueryReplyIndex(v.RxBuffer));
  v.QueryKind = PendingQuery::None;
  v.RxBuffer.clear();
}

void DeviceConfiguration::btnGravarClick() {
  MainForm& f = ctx_.form;
  ProgramState& v = ctx_.vars;
  if (!portOpenOrSay()) return;
  f.mmLog.clear();
  // The defaults go in only when all three boxes are empty. With at least one chosen, the empty
  // ones are left out of the command.
  if (f.cbSTBAUD.text().empty() && f.cbSTVEL485.text().empty() && f.cbESC.text().empty()) {
    f.cbSTBAUD.setItemIndex(kDefaultBaud);
    f.cbSTVEL485.setItemIndex(kDefault485);
    f.cbESC.setItemIndex(kDefaultEsc);
    // Makes the search start the read-back once it has found the switcher again.
    v.ConfigRefresh = true;
  }
  Bytes command = WriteConfigCommand(f.cbSTBAUD.itemIndex(), f.cbSTVEL485.itemIndex(), f.cbESC.itemIndex());
  if (!command.empty()) {
    ctx_.port.SendBytes(command);
    // Noted before the boxes are emptied below, while they still show what was written.
    noteState(ctx_, record::StateChange::Written, settingsShown());
    f.mmLog.clear();
    f.mmLog.addLine("Gravação enviada...Aguarde!"_cp);
    // The switcher may now run at another speed: find it again.
    startSearch(v);
    f.tmLocaliza.setEnabled(true);
  }
  // The read-back skips a box that has text, so emptying them makes it ask for the values anew.
  f.cbSTBAUD.setItemIndex(-1);
  f.cbSTVEL485.setItemIndex(-1);
  f.cbESC.setItemIndex(-1);
}

void DeviceConfiguration::tmConfigTimer() {
  MainForm& f = ctx_.form;
  EventLoop& loop = ctx_.platform.loop;
  // Off for the whole run: the waits below process events, and a tick among them could start a
  // second read-back inside this one.
  f.tmConfig.setEnabled(false);

  struct Setting {
    ComboBox& box;
    Button& ask;
  };
  Setting settings[] = {{f.cbSTBAUD, f.btSTBAUD}, {f.cbSTVEL485, f.btSTVEL485}, {f.cbESC, f.btESC}};
  readBackStopped_ = false;
  for (Setting& setting : settings) {
    std::int64_t start = loop.nowMs();
    // On a repeated run only the values still missing are asked for.
    if (!setting.box.text().empty()) continue;
    setting.ask.click();
    // The receive handler fills the box from inside this wait.
    while (setting.box.text().empty() && !readBackStopped_ && loop.nowMs() - start < kReplyWaitMs) {
      loop.processPendingEvents();
    }
    // Leaves without re-arming the timer, which stopReadBack has just turned off.
    if (readBackStopped_) return;
  }

  // One missing value is enough to arm another run. With three silent queries of 3000 ms each, a
  // run takes about nine seconds.
  for (Setting& setting : settings) {
    if (setting.box.text().empty()) {
      f.tmConfig.setEnabled(true);
      return;
    }
  }
  ctx_.vars.ConfigRefresh = false;
  noteState(ctx_, record::StateChange::ReadBack, settingsShown());
  if (ctx_.vars.AutoTest) {
    f.PageControl1.setActivePage(MainForm::kPageModoTeste);
    f.btnIniciaModoTeste.click();
  }
}

// The flag ends a wait already under way; the timer going off prevents the next run, which would
// clear the flag again.
void DeviceConfiguration::stopReadBack() {
  readBackStopped_ = true;
  ctx_.form.tmConfig.setEnabled(false);
}

// DeviceLocate::openNamedPort clicks this button before it opens the port, so a new search begins
// with empty boxes, log and grid.
void DeviceConfiguration::btnRestStatusClick() {
  MainForm& f = ctx_.form;
  ResetMonitorGrid(f.sgMonitor);
  f.mmLog.clear();
  f.cbSTBAUD.setItemIndex(-1);
  f.cbSTVEL485.setItemIndex(-1);
  f.cbESC.setItemIndex(-1);
  resetSearch(ctx_.vars);
  // A running search's next tick comes soon and finds the search stopped.
  f.tmLocaliza.setInterval(150);
}

}  // namespace lumtor
