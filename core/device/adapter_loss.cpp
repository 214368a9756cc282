#include "core/device/adapter_loss.h"

#include "core/device/monitor_grid.h"

namespace lumtor {

AdapterLoss::AdapterLoss(Context& ctx, TestMode& testMode, DeviceConfiguration& configuration)
    : returnWatch("returnWatch", ctx.platform.loop, 1000),
      ctx_(ctx),
      testMode_(testMode),
      configuration_(configuration) {}

void AdapterLoss::ComPort1DeviceGone(const EDeviceGone& gone) {
  MainForm& f = ctx_.form;
  // Also a test mode whose tick already failed on the dead line shows itself running.
  bool testModeRan = f.btnPararModoTeste.enabled();
  lostPort_ = ctx_.port.Port;
  configuration_.stopReadBack();
  if (testModeRan) {
    f.tmPrograma.setEnabled(false);
    testMode_.finish();
  }
  f.mmLog.addLine(timeStamp(ctx_.platform.loop) + " - Adaptador removido: " + lostPort_ + " (" +
                  gone.devicePath() + ")");
  // What "Parar" does: the search ends, the port closes, the buttons offer "Iniciar" again. The
  // search's timer goes off now rather than at a last idle tick.
  f.tmLocaliza.setEnabled(false);
  f.btnParar.click();
  ResetMonitorGrid(f.sgMonitor);

  returnWatch.setEnabled(testModeRan);
  resumeUntilMs_ = ctx_.platform.loop.nowMs() + kResumeWithinMs;
}

void AdapterLoss::returnWatchTimer() {
  if (!stillWaitingHere() || ctx_.platform.loop.nowMs() > resumeUntilMs_) {
    returnWatch.setEnabled(false);
    return;
  }
  if (!listed(lostPort_)) return;
  returnWatch.setEnabled(false);
  ctx_.form.mmLog.addLine(timeStamp(ctx_.platform.loop) + " - Adaptador reconectado: " + lostPort_);
  ctx_.form.btnIniciaModoTeste.click();
}

bool AdapterLoss::stillWaitingHere() const {
  const MainForm& f = ctx_.form;
  return !ctx_.port.Connected() && f.PageControl1.activePage() == MainForm::kPageModoTeste &&
         f.edPorta.text() == lostPort_ && f.btnIniciaModoTeste.enabled();
}

bool AdapterLoss::listed(const Bytes& portName) const {
  try {
    for (const SerialPortEntry& entry : ctx_.platform.ports.listPorts()) {
      if (entry.portName == portName) return true;
    }
  } catch (...) {
    // A list that cannot be read now may be readable at the next look.
  }
  return false;
}

}  // namespace lumtor
