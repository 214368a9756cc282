#pragma once
// What one port's bring-up is made of, wired together once for the window and the command line
// alike: the port, its session record, the switcher line, the test messages, the bus's figures
// and the bring-up that drives them.
#include "core/device/switcher_bring_up.h"
#include "core/device/test_messages.h"
#include "core/diagnostics/bus_statistics.h"
#include "core/record/session_recorder.h"

namespace lumtor {

struct SwitcherSession {
  // `records` null: nothing is recorded. `settings` and `listener` outlive the session.
  SwitcherSession(SerialDevice& device, EventLoop& loop, Dispatcher& dispatcher, Dialogs& dialogs, SessionFiles* records,
                  const ProgramSettings& settings, BringUpListener& listener);
  SwitcherSession(const SwitcherSession&) = delete;
  SwitcherSession& operator=(const SwitcherSession&) = delete;
  ~SwitcherSession();

  // The test messages go to the terminal test mode has selected.
  void sendText(const Bytes& message) { messages.sendText(bringUp.selectedTerminal(), message); }
  void clearDisplay(const Bytes& typedFill) { messages.clearDisplay(bringUp.selectedTerminal(), typedFill); }

  ComPort port;
  SessionRecorder recorder;
  SwitcherLine line;
  TestMessages messages;
  BusStatistics statistics;
  SwitcherBringUp bringUp;
};

}  // namespace lumtor
