#include "core/device/locate.h"

#include "core/device/commands.h"
#include "core/serial/link.h"
#include "core/serial/switcher_speeds.h"

namespace lumtor {
namespace {

static_assert(kLastCheckStep == 2 * kSwitcherSpeeds.size() - 1, "a send step and a check step per speed");
constexpr int kLongestWaitMs = 3000;
constexpr int kFirstTickMs = 150;

Bytes joinedWithLineBreaks(const std::vector<Bytes>& items) {
  Bytes all;
  for (const Bytes& item : items) all += item + "\r\n";
  return all;
}

}  // namespace

void DeviceLocate::btnIniciarClick() {
  MainForm& f = ctx_.form;
  ProgramState& v = ctx_.vars;
  Dialogs& dialogs = ctx_.platform.dialogs;
  if (f.edPorta.text().empty()) {
    dialogs.messageBox("Selecione a porta COM", "Aviso", MessageIcon::Warning);
    return;
  }
  try {
    if (!openNamedPort()) return;
  } catch (...) {
    // The port is named first; what the system said about it follows, with what to do.
    dialogs.messageBox(withAdvice("Falha ao abrir a porta " + f.edPorta.text(), std::current_exception()), "Erro",
                       MessageIcon::Error);
    f.mmLog.addLine("Falha!");
    return;
  }

  f.mmLog.clear();
  startSearch(v);
  f.tmLocaliza.setInterval(kFirstTickMs);
  // A speed chosen by hand is used as it is: no search.
  if (!v.FixedBaud) {
    f.tmLocaliza.setEnabled(true);
    noteState(ctx_, record::StateChange::SearchStarted);
  }
  f.btnParar.setEnabled(true);
  f.btnIniciar.setEnabled(false);
  v.AutoWriteDone = false;
}

bool DeviceLocate::openNamedPort() {
  MainForm& f = ctx_.form;
  normalisePortName(f.edPorta);
  f.btnRestStatus.click();
  if (ctx_.port.Connected()) return true;

  const std::vector<Bytes>& listed = f.lbListaCOM.items();
  if (!listed.empty() && joinedWithLineBreaks(listed).find(f.edPorta.text()) == Bytes::npos) {
    ctx_.platform.dialogs.messageBox(Bytes("Porta ") + f.edPorta.text() + " não localizada!"_cp, "Aviso",
                                     MessageIcon::Warning);
    return false;
  }
  ctx_.port.Port = f.edPorta.text();
  ctx_.port.OpenPort();
  return true;
}

void DeviceLocate::btnCancelarClick() {
  if (!ctx_.vars.SearchActive) return;
  ctx_.vars.SearchActive = false;
  ctx_.form.mmLog.addLine("Busca Cancelada!");
}

void DeviceLocate::btnPararClick() {
  MainForm& f = ctx_.form;
  ctx_.vars.SearchActive = false;
  ctx_.port.ClosePort();
  f.mmLog.addLine("Porta COM fechada!");
  f.btnIniciaModoTeste.setEnabled(true);
  f.btnPararModoTeste.setEnabled(false);
  f.btnParar.setEnabled(false);
  f.btnIniciar.setEnabled(true);
}

void DeviceLocate::tmLocalizaTimer() {
  ProgramState& v = ctx_.vars;
  Timer& timer = ctx_.form.tmLocaliza;
  // Disabled for the whole tick and re-armed only at its end: ticks never overlap, and an error
  // that escapes the tick leaves the search stopped where it was.
  timer.setEnabled(false);
  timer.setInterval(v.SearchInterval);
  if (!v.SearchActive) return;

  try {
    if (v.SearchStep == kWriteDueStep) {
      automaticWrite();
    } else if (v.SearchStep <= kLastCheckStep) {
      if (v.SearchStep % 2 == 0) {
        sendIdentify();
      } else {
        checkReply();
      }
    }
  } catch (const EDeviceGone&) {
    throw;  // the port announces the loss, which ends the search and names the adapter
  } catch (...) {
    stopAfterFailure(std::current_exception());
    throw;  // the error report still shows what the system said, and what to do
  }

  if (v.SearchActive) timer.setEnabled(true);
}

void DeviceLocate::stopAfterFailure(const std::exception_ptr& error) {
  // A search never ends without a verdict: the log names the port and the failure, and the
  // port that failed is closed rather than left showing "Conectado...".
  std::string failure = "erro desconhecido";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    failure = known.what();
  } catch (...) {
  }
  ctx_.form.mmLog.addLine("Busca interrompida: falha na porta " + ctx_.port.Port + " - " + failure);
  ctx_.form.btnParar.click();
  ctx_.form.PageControl1.setActivePage(MainForm::kPagePorta);
}

void DeviceLocate::sendIdentify() {
  ProgramState& v = ctx_.vars;
  const SwitcherSpeed& speed = kSwitcherSpeeds[v.SearchStep / 2];
  ctx_.form.mmLog.addLine(timeStamp(ctx_.platform.loop) + speed.searchLogText);
  setPortSpeed(ctx_.port, speed);
  noteState(ctx_, record::StateChange::SpeedTried, std::to_string(ctx_.port.lineSpeed()));
  v.SearchStep = static_cast<std::uint8_t>(v.SearchStep + 1);
  v.RxBuffer.clear();
  ctx_.port.SendBytes(IdentifyCommand());
}

void DeviceLocate::checkReply() {
  ProgramState& v = ctx_.vars;
  if (v.RxBuffer.empty()) {
    if (v.SearchStep == kLastCheckStep) {
      endOfPass();
    } else {
      v.SearchStep = static_cast<std::uint8_t>(v.SearchStep + 1);
    }
    return;
  }
  ctx_.form.mmLog.setText(v.RxBuffer);
  if (IsIdentifyReply(v.RxBuffer)) {
    hit();
  } else {
    // Something answers at this speed, but not a switcher: stop and leave the port as it is.
    ctx_.form.btnCancelar.click();
  }
  ShowConnectedStatus(ctx_);
}

void DeviceLocate::hit() {
  ProgramState& v = ctx_.vars;
  noteState(ctx_, record::StateChange::Found, std::to_string(ctx_.port.lineSpeed()));
  if (v.AutoWrite) {
    v.SearchStep = kWriteDueStep;
  } else {
    v.SearchActive = false;
  }
  ctx_.form.PageControl1.setActivePage(MainForm::kPageConfiguracao);
  ctx_.form.tmConfig.setEnabled(v.ConfigRefresh);
}

void DeviceLocate::endOfPass() {
  ProgramState& v = ctx_.vars;
  MainForm& f = ctx_.form;
  f.mmLog.clear();
  v.SearchStep = kFirstSearchStep;
  v.SearchInterval += 1000;
  if (v.SearchInterval <= kLongestWaitMs) return;
  f.mmLog.setText("Sem Resposta!");
  v.SearchActive = false;
  f.btnParar.click();
  f.PageControl1.setActivePage(MainForm::kPagePorta);
}

void DeviceLocate::automaticWrite() {
  ProgramState& v = ctx_.vars;
  if (v.AutoWrite && !v.AutoWriteDone) {
    ctx_.form.btnGravar.click();
    v.AutoWriteDone = true;
  } else {
    // The search that follows the automatic write has found the switcher again.
    v.AutoWriteDone = false;
    v.SearchActive = false;
  }
}

}  // namespace lumtor
