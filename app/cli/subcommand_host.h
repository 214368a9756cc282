#pragma once
// What a subcommand's run needs of the machine it runs on: the loop, the ports, a serial device
// and a record per port, the way a user asks the program to end, and the report writer. The Linux
// program gives it with Qt's loop and the Linux layer, lumtor.exe with the Win32 layer.
#include <functional>
#include <string>

#include "app/cli/subcommand_line.h"
#include "core/diagnostics/installation_report.h"
#include "core/platform/event_loop.h"
#include "core/platform/port_source.h"
#include "core/platform/serial_device.h"
#include "core/platform/session_files.h"

namespace lumtor::cli {

class SubcommandHost {
 public:
  virtual ~SubcommandHost() = default;
  virtual EventLoop& loop() = 0;
  virtual SerialPortSource& ports() = 0;
  // A serial device of its own for one port's run, alive as long as the host.
  virtual SerialDevice& newDevice() = 0;
  // Where one run's session record goes, alive as long as the host; null when none is kept.
  virtual SessionFiles* newRecord() = 0;
  // Handles events until quit().
  virtual void run() = 0;
  virtual void quit() = 0;
  // Calls `asked` on the loop's thread when the user asks the program to end (Ctrl-C), once.
  virtual void watchEndRequests(std::function<void()> asked) = 0;
  // Whether standard error is a terminal, where progress may be shown.
  virtual bool errorsOnTerminal() = 0;
  virtual std::string computerName() = 0;
  virtual std::string userName() = 0;
  // Why the local port `entry` cannot be opened now, found out without disturbing its line; ""
  // when it can.
  virtual std::string localPortProblem(const SerialPortEntry& entry) = 0;
  // Writes installation reports; null where this build cannot.
  virtual ReportPrinter* reportPrinter() = 0;
};

// Runs the subcommand `line` to its end on `host` and returns the exit code.
int runSubcommandOn(const SubcommandLine& line, SubcommandHost& host);

}  // namespace lumtor::cli
