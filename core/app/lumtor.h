#pragma once
// The program: the main window's state and every handler, wired to the controls and timers.
#include <memory>

#include "core/app/command_line.h"
#include "core/app/context.h"
#include "core/app/tool_actions.h"
#include "core/device/adapter_loss.h"
#include "core/device/configuration.h"
#include "core/device/locate.h"
#include "core/device/terminal.h"
#include "core/device/test_messages.h"
#include "core/device/test_mode.h"
#include "core/events/dispatcher.h"
#include "core/record/log_menu.h"
#include "core/ports/port_list.h"
#include "core/settings/settings_dialog.h"
#include "core/settings/terminal_network_file.h"

namespace lumtor {

class Lumtor {
  // Declared first: the handlers below keep a reference to the context.
  Platform& platform_;
  Dispatcher dispatcher_;
  ProgramState vars_;
  MainForm form_;
  ComPort port_;
  SessionRecorder recorder_;
  Context ctx_;

 public:
  explicit Lumtor(Platform& platform);
  Lumtor(const Lumtor&) = delete;
  Lumtor& operator=(const Lumtor&) = delete;
  ~Lumtor();

  // Program start: the main window's creation, then the hidden settings dialog.
  void start(const CommandLine& commandLine = {});
  // A warning box when the settings file cannot be written; shown once the window is up.
  void warnIfSettingsCannotBeKept();
  // The user closes the main window; false when the close was abandoned by an error.
  bool requestClose();

  void FormCreate();
  void FormClose();
  void ComPort1RxChar(std::size_t count);

  MainForm& form() { return form_; }
  ProgramState& vars() { return vars_; }
  ComPort& port() { return port_; }
  Context& context() { return ctx_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  SessionRecorder& recorder() { return recorder_; }
  Platform& platform() { return platform_; }
  SettingsDialog* hiddenSettingsDialog() { return hiddenSettings_.get(); }

  // Handlers, reachable for tests that call one directly.
  DeviceLocate locate;
  DeviceConfiguration configuration;
  TestMode testMode;
  AdapterLoss adapterLoss;
  TestMessages messages;
  CommunicationTerminal terminal;
  PortList portList;
  TerminalNetworkFile networkFile;
  ToolActions tools;
  LogMenu logMenu;

 private:
  void wire();
  // Appends a received chunk to RxBuffer, which stays bounded while no reader waits for it.
  void keepReceived(const Bytes& chunk);
  std::unique_ptr<SettingsDialog> hiddenSettings_;
  CommandLine commandLine_;
  bool comDbResetTried_ = false;
};

}  // namespace lumtor
