#include "core/app/lumtor.h"

#include "core/device/monitor_grid.h"
#include "core/ports/com_db.h"
#include "core/serial/link.h"
#include "core/settings/program_settings.h"

namespace lumtor {

Lumtor::Lumtor(Platform& platform)
    : platform_(platform),
      dispatcher_(platform.dialogs),
      form_(platform.loop),
      port_(platform.serial),
      recorder_(platform.loop, platform.dialogs, platform.sessionFiles),
      ctx_{form_, vars_, port_, platform_, &recorder_},
      locate(ctx_),
      configuration(ctx_),
      testMode(ctx_),
      adapterLoss(ctx_, testMode, configuration),
      messages(ctx_),
      terminal(ctx_),
      portList(ctx_),
      networkFile(ctx_),
      tools(ctx_),
      logMenu(ctx_) {
  wire();
}

Lumtor::~Lumtor() {
  hiddenSettings_.reset();
  port_.OnBeforeClose = nullptr;
  port_.ClosePort();
}

void Lumtor::wire() {
  MainForm& f = form_;
  // Timer ticks come from the loop: what escapes them goes to the error report.
  auto fromLoop = [this](auto handler) {
    return [this, handler] { dispatcher_.run(handler); };
  };

  f.ToolButton1.onClick = [this] { tools.ToolButton1Click(); };
  f.ToolButton2.onClick = [this] { tools.ToolButton2Click(); };
  f.ToolButton3.onClick = [this] { networkFile.ToolButton3Click(); };
  f.ToolButton4.onClick = [this] { networkFile.ToolButton4Click(); };
  f.ToolButton6.onClick = [this] { tools.ToolButton6Click(); };
  f.Manual.onClick = [this] { tools.ManualClick(); };
  f.ToolButton7.onClick = [this] { tools.ToolButton7Click(); };

  f.btnIniciar.onClick = [this] { locate.btnIniciarClick(); };
  f.btnCancelar.onClick = [this] { locate.btnCancelarClick(); };
  f.btnParar.onClick = [this] { locate.btnPararClick(); };
  f.tmLocaliza.onTimer = fromLoop([this] { locate.tmLocalizaTimer(); });

  f.btSTBAUD.onClick = [this] { configuration.btSTBAUDClick(); };
  f.btSTVEL485.onClick = [this] { configuration.btSTVEL485Click(); };
  f.btESC.onClick = [this] { configuration.btESCClick(); };
  f.btnGravar.onClick = [this] { configuration.btnGravarClick(); };
  f.btnRestStatus.onClick = [this] { configuration.btnRestStatusClick(); };
  f.tmConfig.onTimer = fromLoop([this] { configuration.tmConfigTimer(); });

  f.btnIniciaModoTeste.onClick = [this] { testMode.btnIniciaModoTesteClick(); };
  f.btnPararModoTeste.onClick = [this] { testMode.btnPararModoTesteClick(); };
  f.tmPrograma.onTimer = fromLoop([this] { testMode.tmProgramaTimer(); });
  f.sgMonitor.onClick = [this] { testMode.sgMonitorClick(); };

  f.btnMsg.onClick = [this] { messages.btnMsgClick(); };
  f.btnLimpa.onClick = [this] { messages.btnLimpaClick(); };
  f.edTM.onChange = [this] { messages.edTMChange(); };
  f.edMsg.onChange = [this] { messages.edMsgChange(); };

  f.PageControl1.onChange = [this] { terminal.PageControl1Change(); };
  f.cbAdd.onClick = [this] { terminal.cbAddClick(); };
  f.cbHexa.onClick = [this] { terminal.cbAddClick(); };
  f.cbNLinhas.onClick = [this] { terminal.cbAddClick(); };
  f.sbClear.onClick = [this] { terminal.sbClearClick(); };
  f.CheckBox1.onClick = [this] { terminal.CheckBox1Click(); };
  f.mmComunicacao.onKeyPress = [this](char key) { terminal.mmComunicacaoKeyPress(key); };

  f.lbListaCOM.onClick = [this] { portList.lbListaCOMClick(); };
  f.Atualiza1.onClick = [this] { portList.Atualiza1Click(); };
  f.tmLocalizaCOM.onTimer = fromLoop([this] { portList.tmLocalizaCOMTimer(); });

  f.AbrirRegistros1.onClick = [this] { logMenu.AbrirRegistros1Click(); };
  f.SalvarComo1.onClick = [this] { logMenu.SalvarComo1Click(); };
  recorder_.watch(f.mmLog, f.sgMonitor);
  port_.setLineEvents(&recorder_);

  port_.OnAfterOpen = [this] { ComPort1AfterOpen(ctx_); };
  port_.OnBeforeClose = [this] { ComPort1BeforeClose(ctx_); };
  port_.OnRxChar = [this](std::size_t count) { ComPort1RxChar(count); };
  port_.OnDeviceGone = [this](const EDeviceGone& gone) {
    dispatcher_.run([this, &gone] { adapterLoss.ComPort1DeviceGone(gone); });
  };
  adapterLoss.returnWatch.onTimer = fromLoop([this] { adapterLoss.returnWatchTimer(); });
}

void Lumtor::start(const CommandLine& commandLine) {
  commandLine_ = commandLine;
  if (commandLine.noRecord) recorder_.forbid();
  FormCreate();
  hiddenSettings_ = std::make_unique<SettingsDialog>(ctx_);
  dispatcher_.run([this] { hiddenSettings_->FormCreate(); });
}

void Lumtor::warnIfSettingsCannotBeKept() {
  const std::string& problem = platform_.locations.settingsProblem;
  if (!problem.empty()) platform_.dialogs.messageBox(utf8ToCp1252(problem), "Aviso", MessageIcon::Warning);
}

void Lumtor::FormCreate() {
  // Whatever fails here ends the start-up silently; the window opens with what was done.
  try {
    loadSettings(ctx_);
    form_.lbListaCOM.setItemIndex(ListSerialPorts(ctx_));
    ResetMonitorGrid(form_.sgMonitor);
    if (commandLine_.port) {
      // Asked for by name at start: it wins over the installed file and the list.
      form_.edPorta.setText(*commandLine_.port);
      normalisePortName(form_.edPorta);
    } else if (networkFile.installedFileExists()) {
      networkFile.takePortName();
    } else {
      form_.lbListaCOM.click();
    }
    messages.edTMChange();
    form_.tmLocalizaCOM.setEnabled(true);
  } catch (...) {
  }
}

void Lumtor::FormClose() {
  // A database that cannot be written must not keep the window open: its failure is reported
  // once, with the folder and the reason, and the close goes on. It is not tried again.
  if (!comDbResetTried_ && !networkFile.installedFileExists() && vars_.ClearComDb) {
    comDbResetTried_ = true;
    try {
      ResetComDb(ctx_);
    } catch (...) {
      platform_.dialogs.errorReport(errorReportText(std::current_exception()));
    }
  }
  port_.ClosePort();
}

bool Lumtor::requestClose() {
  bool closed = false;
  dispatcher_.run([this, &closed] {
    FormClose();
    closed = true;
  });
  return closed;
}

void Lumtor::ComPort1RxChar(std::size_t count) {
  Bytes chunk = port_.ReadBytes(count);
  keepReceived(chunk);
  if (form_.PageControl1.activePage() == MainForm::kPageComunicacao) {
    terminal.showReceived(chunk);
  } else {
    configuration.takeQueryReply();
  }
}

void Lumtor::keepReceived(const Bytes& chunk) {
  // A search reads everything that came since its identify command and a running test mode
  // everything since its last tick, so while either waits every byte is kept. Any other later
  // reader empties the buffer first or looks at its first byte only (a configuration reply), so
  // beyond the bound the newest bytes are of no use to anyone.
  constexpr std::size_t kKeptWhileUnread = 4096;
  Bytes& kept = vars_.RxBuffer;
  if (form_.tmLocaliza.enabled() || form_.tmPrograma.enabled() || kept.size() + chunk.size() <= kKeptWhileUnread) {
    kept += chunk;
  } else if (kept.size() < kKeptWhileUnread) {
    kept.append(chunk, 0, kKeptWhileUnread - kept.size());
  }
}

}  // namespace lumtor
