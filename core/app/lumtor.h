#pragma once
// The program's presenter: it owns the main window's controls and the activities, turns each
// control into a call of an activity and each activity's event into changes of the window.
#include <memory>

#include "core/app/command_line.h"
#include "core/app/tool_actions.h"
#include "core/commissioning/switcher_session.h"
#include "core/device/terminal.h"
#include "core/device/test_messages.h"
#include "core/diagnostics/bus_statistics.h"
#include "core/app/diagnostics_window.h"
#include "core/diagnostics/installation_report.h"
#include "core/events/dispatcher.h"
#include "core/platform/platform.h"
#include "core/ports/com_db.h"
#include "core/ports/port_watch.h"
#include "core/record/log_menu.h"
#include "core/record/session_recorder.h"
#include "core/settings/program_settings.h"
#include "core/app/settings_dialog.h"
#include "core/settings/terminal_network_file.h"
#include "core/ui/main_form.h"

namespace lumtor {

class Lumtor : BringUpListener, TerminalListener, PortListListener {
 public:
  explicit Lumtor(Platform& platform);
  Lumtor(const Lumtor&) = delete;
  Lumtor& operator=(const Lumtor&) = delete;
  ~Lumtor() override;

  // Program start: the main window's contents, then the hidden settings dialog.
  void start(const CommandLine& commandLine = {});
  // A warning box when the settings file cannot be written; shown once the window is up.
  void warnIfSettingsCannotBeKept();
  // The user closes the main window; false when the close was abandoned by an error.
  bool requestClose();

  MainForm& form() { return form_; }
  ComPort& port() { return session_.port; }
  Dispatcher& dispatcher() { return dispatcher_; }
  SessionRecorder& recorder() { return session_.recorder; }
  Platform& platform() { return platform_; }
  SettingsDialog* hiddenSettingsDialog() { return hiddenSettings_.get(); }
  DiagnosticsWindow& diagnostics() { return diagnostics_; }

 private:
  void wire();
  void fillWindow();
  void close();

  // What the buttons do; where the program does "the same as clicking X", it calls these.
  void findSwitcher();
  bool openNamedPort();
  void stopPort();
  void resetConfiguration();
  void startTestMode();
  void stopTestMode();
  void pageChosen();
  // The terminal's layout boxes changed: a fresh screen, in the new layout, with the focus.
  void relayoutTerminal();
  void portPicked();
  void sendMessage();
  void clearTerminalDisplay();
  void showSettings();
  void saveReport();
  // What the report says of the computer, the port, the adapter and the switcher, as of now.
  SessionFacts sessionFacts();
  void showConnected();
  // Said once per opening of the port, the first time the adapter's echo is taken off the line.
  void adapterEchoes();
  // Upper case, and "COM" in front of a name without it.
  void normalisePortField();
  // The user picked or typed a value in the box of `setting`.
  void settingBoxChanged(SwitcherSetting setting);
  SettingsDialogScope settingsScope();
  TerminalLayout terminalLayout() const;
  // "hh:mm:ss:zzz" of now, the prefix of the log's time-stamped lines.
  std::string timeStamp();

  // BringUpListener
  void tryingSpeed(const SwitcherSpeed& speed) override;
  void passUnanswered() override;
  void speedRefused(const SwitcherSpeed& speed, const std::string& failure) override;
  void replied(const Bytes& reply) override;
  void found(bool afterWrite) override;
  void cancelled() override;
  void noAnswer() override;
  void searchFailed(const std::string& failure) override;
  void backToPort() override;
  void queryOnClosedPort() override;
  void asking(const char* logText) override;
  void writing() override;
  void written() override;
  void writeRefused() override;
  void settingChanged(SwitcherSetting setting, const SettingValue& value) override;
  void readBackComplete(bool testModeFollows) override;
  static ComboBox MainForm::*boxOf(SwitcherSetting setting);
  void shownRunning(bool running) override;
  void statusRead(int terminal, bool onLine) override;
  void keyRead(int terminal, char key, const Bytes& data) override;
  void selected(const Bytes& terminal) override;
  void monitorCleared() override;
  void olderFormat() override;
  void switcherSilent() override;
  void switcherAnswering() override;
  void finished() override;
  void echoFailed(const std::string& failure) override;
  void portOpenedByName() override;
  void portStopped() override;
  void receiveFailed(const std::string& failure) override;
  void adapterRemoved(const Bytes& port, const std::string& devicePath) override;
  void adapterReturned(const Bytes& port) override;
  bool stillAsLeft(const Bytes& port) override;
  // TerminalListener
  void typed(const Bytes& text) override;
  void cleared() override;
  // PortListListener
  void portsListed(std::vector<Bytes> entries, std::vector<std::string> hints) override;
  void listNote(Bytes note) override;
  void portHidden(const Bytes& text) override;
  void refreshFailed(const std::string& failure) override;
  // What the window keeps quiet goes to the error output and the session record.
  void failedQuietly(const std::string& failure);

  Platform& platform_;
  Dispatcher dispatcher_;
  ProgramSettings settings_;
  MainForm form_;
  SwitcherSession session_;
  DiagnosticsWindow diagnostics_;
  CommunicationTerminal terminal_;
  PortWatch portWatch_;
  TerminalNetworkFile networkFile_;
  ToolActions tools_;
  LogMenu logMenu_;
  SettingsFileTrouble settingsTrouble_;
  std::unique_ptr<SettingsDialog> hiddenSettings_;
  CommandLine commandLine_;
  ComDbResetOnClose comDbReset_;
};

}  // namespace lumtor
