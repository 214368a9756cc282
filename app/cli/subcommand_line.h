#pragma once
// The command line of `lumtor SUBCOMMAND`: what to do, on which ports, and how to say it.
#include <optional>
#include <string>
#include <vector>

#include "core/commissioning/run_plan.h"

namespace lumtor::cli {

struct SubcommandLine {
  std::string name;                // list, find, read, write, test, commission
  std::vector<std::string> ports;  // as typed; empty: the port the window would offer
  RunPlan plan;                    // what each port's run does (its port filled in later)
  bool json = false;
  bool noRecord = false;
  std::optional<std::string> prefix;
  std::optional<std::string> reportFile;  // commission --report
  bool eachPlugged = false;                // commission --each-plugged: the station
  std::optional<std::string> reportFolder;  // where the station's reports go
};

struct ParsedSubcommand {
  std::optional<SubcommandLine> line;  // nothing when help was asked for or the line was wrong
  std::string output;                  // the help text, or the error for standard error
  int exitCode = 0;                    // 0 after help, 2 for a line that was not understood
};

// Whether `arguments` (the program's name first) run a subcommand: its name first, or after the
// options it shares with the window (--prefix DIR, --no-record), as "lumtor --prefix DIR find".
bool namesSubcommand(const std::vector<std::string>& arguments);

// `arguments` with the program's name first.
ParsedSubcommand parseSubcommand(const std::vector<std::string>& arguments);

}  // namespace lumtor::cli
