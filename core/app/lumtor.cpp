/*
 * Builds the program's activities and connects them to the main window. The constructor ties each
 * control's event to an activity or to one of the presenter's own operations, and the activities
 * answer through the listener interfaces, for which they are given *this. After construction,
 * start loads the settings, fills the window and opens a settings dialog that stays hidden.
 * Closing goes through requestClose, which lets go of the switcher, and destruction closes the
 * port.
 */
#include "core/app/lumtor.h"

#include "core/ui/monitor_grid.h"
#include "core/ports/com_db.h"
#include "core/serial/serial_failure.h"

namespace lumtor {

namespace {

// The lists go in by position, so their order must match what SettingChoices expects: serial
// speed, RS-485 speed, ESC version.
SettingChoices switcherSettingChoices() {
  return {settingItems(SwitcherSetting::SerialSpeed), settingItems(SwitcherSetting::Rs485Speed),
          settingItems(SwitcherSetting::EscVersion)};
}

}  // namespace

// Members are built in the order the class declares them, not the order written here, and later
// ones are handed earlier ones. session_ takes dispatcher_ and settings_, and diagnostics_,
// terminal_, portWatch_ and logMenu_ take parts of session_. Moving a declaration in the class can
// hand out a member that is not built yet.
Lumtor::Lumtor(Platform& platform)
    : platform_(platform),
      dispatcher_(platform.dialogs),
      form_(switcherSettingChoices()),
      session_(platform.serial, platform.loop, dispatcher_, platform.dialogs, platform.sessionFiles, settings_, *this),
      diagnostics_(session_.statistics, platform.loop, dispatcher_, platform.windows),
      terminal_(session_.line, form_.mmComunicacao, [this] { return terminalLayout(); }, *this),
      portWatch_(platform.ports, platform.loop, dispatcher_, session_.port, platform.locations.userName, *this),
      networkFile_(platform),
      tools_(platform),
      logMenu_(platform, &session_.recorder),
      comDbReset_(platform.comDb) {
  // Comes last because it calls into the session and the terminal at once, to tell them which page
  // shows.
  wire();
}

Lumtor::~Lumtor() {
  hiddenSettings_.reset();
  // Taken off so that this last close does not write to the status bar.
  session_.port.OnBeforeClose = nullptr;
  session_.port.ClosePort();
}

// The whole map from the window's controls to what they do.
void Lumtor::wire() {
  MainForm& f = form_;

  f.tbExplorar.onClick = [this] { tools_.openProgramFolder(); };
  f.tbGerenciador.onClick = [this] { tools_.openDeviceView(); };
  f.tbArquivoConfiguracao.onClick = [this] { networkFile_.openInEditor(); };
  // The baud box is read again after the file dialog closes: a reply may fill it meanwhile.
  f.tbGerarArquivo.onClick = [this] { networkFile_.generate(form_.edPorta.text(), form_.cbSTBAUD.text()); };
  f.tbConfiguracaoPrograma.onClick = [this] { showSettings(); };
  f.tbAjuda.onClick = [this] { tools_.openManual(); };
  f.tbImagemComutadora.onClick = [this] { tools_.showSwitcherPicture(); };

  f.btnIniciar.onClick = [this] { findSwitcher(); };
  f.btnCancelar.onClick = [this] { session_.bringUp.cancelSearch(); };
  f.btnParar.onClick = [this] { stopPort(); };

  f.btSTBAUD.onClick = [this] { session_.bringUp.ask(SwitcherSetting::SerialSpeed); };
  f.btSTVEL485.onClick = [this] { session_.bringUp.ask(SwitcherSetting::Rs485Speed); };
  f.btESC.onClick = [this] { session_.bringUp.ask(SwitcherSetting::EscVersion); };
  // The setting is captured by value, as each handler outlives its turn of the loop. boxOf gives a
  // pointer to member, so one handler serves the three boxes.
  for (SwitcherSetting setting : kSwitcherSettings) {
    (f.*boxOf(setting)).onChange = [this, setting] { settingBoxChanged(setting); };
  }
  f.btnGravar.onClick = [this] { session_.bringUp.write(); };
  f.btnRestStatus.onClick = [this] { resetConfiguration(); };

  f.btnIniciaModoTeste.onClick = [this] { startTestMode(); };
  f.btnPararModoTeste.onClick = [this] { stopTestMode(); };
  // Column 0 of the clicked row names the terminal to select.
  f.sgMonitor.onClick = [this] { session_.bringUp.selectTerminal(form_.sgMonitor.cell(0, form_.sgMonitor.row())); };
  f.btnMsg.onClick = [this] { sendMessage(); };
  f.btnLimpa.onClick = [this] { clearTerminalDisplay(); };
  f.btnDiagnostico.onClick = [this] { diagnostics_.open(); };
  diagnostics_.onSaveReport = [this] { saveReport(); };
  f.edTM.onChange = [this] { session_.messages.setFillLength(form_.edTM.text()); };
  f.edMsg.onChange = [this] { form_.lbBytes.setCaption(messageLengthText(form_.edMsg.text())); };

  f.pcPaginas.onChange = [this] { pageChosen(); };
  // The bring-up hears which page shows, from the start on.
  const auto pageShown = [this] {
    const int page = form_.pcPaginas.activePage();
    session_.bringUp.setTestPageShown(page == MainForm::kPageModoTeste);
    session_.bringUp.setTerminalShown(page == MainForm::kPageComunicacao);
    // The terminal is the line's display only while its page shows; any other page passes null.
    session_.line.showOn(page == MainForm::kPageComunicacao ? &terminal_ : nullptr);
  };
  f.pcPaginas.changed.subscribe(pageShown);
  // Run once by hand, since no page change has yet told the session where the window starts.
  pageShown();
  f.cbAdd.onClick = [this] { relayoutTerminal(); };
  f.cbHexa.onClick = [this] { relayoutTerminal(); };
  f.cbNLinhas.onClick = [this] { relayoutTerminal(); };
  f.sbClear.onClick = [this] { terminal_.clear(); };
  f.cbLogEntrada.onClick = [this] { form_.mmLog.clear(); };
  f.mmComunicacao.onKeyPress = [this](char key) { terminal_.type(key); };

  f.lbListaCOM.onClick = [this] { portPicked(); };
  f.miAtualiza.onClick = [this] { portWatch_.refresh(); };
  portWatch_.setListedObserver(&session_.bringUp);

  f.miAbrirRegistros.onClick = [this] { logMenu_.openRecords(); };
  f.miSalvarComo.onClick = [this] { logMenu_.saveLog(form_.mmLog.text()); };
  session_.recorder.watch(f.mmLog);
  f.sgMonitor.cellChanged.subscribe(
      [this](int column, int row) { session_.recorder.monitorCellChanged(column, row, form_.sgMonitor.cell(column, row)); });

  session_.line.onEchoRecognised = [this] { adapterEchoes(); };
  session_.port.OnAfterOpen = [this] {
    // Stands until showConnected writes the port's name and speed into the same panel.
    form_.stbStatus.setPanel(1, "Conectado...");
  };
  session_.port.OnBeforeClose = [this] {
    form_.stbStatus.setPanel(1, "Deconectado");
  };
  session_.port.OnNote = [this](const Bytes& note) { form_.mmLog.addLine(timeStamp() + " - " + note); };
}

void Lumtor::start(const CommandLine& commandLine) {
  commandLine_ = commandLine;
  // Must come before fillWindow, which passes the settings file's choice to the recorder;
  // otherwise a record could begin in a run that was to have none.
  if (commandLine.noRecord) session_.recorder.forbid();
  fillWindow();
  hiddenSettings_ = std::make_unique<SettingsDialog>(settingsScope());
  dispatcher_.run([this] { hiddenSettings_->open(); });
}

void Lumtor::warnIfSettingsCannotBeKept() {
  const std::string& problem = platform_.locations.settingsProblem;
  if (!problem.empty()) platform_.dialogs.messageBox(utf8ToCp1252(problem), "Aviso", MessageIcon::Warning);
  // Asked whether or not the box above was shown, because a file that cannot be written may also
  // hold something that is not understood.
  settingsTrouble_.warnIfNotUnderstood(IniFile(platform_.files, platform_.locations.settingsFile), platform_.dialogs);
}

void Lumtor::fillWindow() {
  // Whatever fails here ends the start-up without a box; the window opens with what was done.
  try {
    // Read first, because the recorder's switch on the next line comes from it.
    settings_ = loadSettings(platform_.files, platform_.locations.settingsFile);
    session_.recorder.setEnabled(settings_.record);
    // The entry selected here is what portPicked reads below when no port is named.
    form_.lbListaCOM.setItemIndex(portWatch_.refresh());
    session_.bringUp.clearMonitor();
    // The command line's port is passed in for networkFile_ to weigh against the installed file. A
    // name that comes back is normalised in the field; without one, the field takes the selected
    // list entry.
    if (const std::optional<Bytes> port = networkFile_.portAtStart(commandLine_.port)) {
      form_.edPorta.setText(*port);
      normalisePortField();
    } else {
      portPicked();
    }
    session_.messages.setFillLength(form_.edTM.text());
    // Reached only when all of the above went through; after an earlier failure the watch is not
    // resumed here.
    portWatch_.resume();
  } catch (...) {
    failedQuietly("the start did not finish: " + errorReportText(std::current_exception()));
  }
}

void Lumtor::close() {
  // A database that cannot be written must not keep the window open: its failure is reported
  // once, with the folder and the reason, and the close goes on. It is not tried again.
  try {
    comDbReset_.closing(settings_.clearComDb, networkFile_.installedFileExists());
  } catch (...) {
    platform_.dialogs.errorReport(errorReportText(std::current_exception()));
  }
  session_.bringUp.letGo();
}

// The flag turns true only after close has returned. An error in the COM database step is caught
// inside close and does not count, but one thrown by letGo ends the run with the flag still false,
// and the caller learns that the close was abandoned.
bool Lumtor::requestClose() {
  bool closed = false;
  dispatcher_.run([this, &closed] {
    close();
    closed = true;
  });
  return closed;
}

SettingsDialogScope Lumtor::settingsScope() {
  return {platform_.files, platform_.locations.settingsFile, settings_, session_.port, platform_.comDb, settingsTrouble_, &session_.recorder};
}

void Lumtor::showSettings() {
  // A fresh dialog for every click, so it shows the file's current values.
  auto dialog = std::make_unique<SettingsDialog>(settingsScope());
  // As with any window's creation, an error there is reported and the dialog opens all the same.
  Dispatcher(platform_.dialogs).run([&] { dialog->open(); });
  platform_.windows.showSettingsModal(dialog->form);
  dialog->close();
}

// Pads each part with zeros, so the stamps line up in the log: 9 h 5 min 3 s and 7 ms gives
// "09:05:03:007".
std::string Lumtor::timeStamp() {
  TimeOfDay t = platform_.loop.timeOfDay();
  return zeroPadded(t.hour, 2) + ":" + zeroPadded(t.minute, 2) + ":" + zeroPadded(t.second, 2) + ":" +
         zeroPadded(t.millisecond, 3);
}

void Lumtor::normalisePortField() { form_.edPorta.setText(normalisedPortName(form_.edPorta.text())); }

void Lumtor::portPicked() {
  const ListBox& list = form_.lbListaCOM;
  const int index = list.itemIndex();
  // With nothing selected or an empty list, the port field keeps its text. The negative index must
  // be ruled out before the cast below, which would turn it into a huge one.
  if (index < 0 || list.items().empty()) return;
  form_.edPorta.setText(portNameOfEntry(list.items()[static_cast<std::size_t>(index)]));
}

// terminal_ holds a function that calls this, so it gets the boxes as they are when it asks, not
// as they were at construction.
TerminalLayout Lumtor::terminalLayout() const {
  return {form_.cbAdd.checked(), form_.cbHexa.checked(), form_.cbNLinhas.checked()};
}

}  // namespace lumtor
