#pragma once
// The program's command line: what a start asks for, parsed before any window exists so that
// --help and --version work without a display.
#include <optional>
#include <string>
#include <vector>

namespace lumtor {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> port;    // the port name shown at start, over the installed file's
  std::optional<std::string> prefix;  // the Windows side, over WINEPREFIX
  bool noRecord = false;              // no session record in this run, whatever the settings say
  std::optional<std::string> report;  // a session record to make the installation report of, without a window
  std::optional<std::string> reportFile;  // where that report goes
};

struct ParsedCommandLine {
  CommandLine options;
  std::string error;  // one sentence; empty when the line was understood
};

// `arguments` without the program's own name. Options take "--name VALUE" or "--name=VALUE".
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Prints what a start answers by itself, a line not understood (exit 2) or the help or the
// version (exit 0), and returns that exit; none when the program is to go on.
std::optional<int> answerByItself(const ParsedCommandLine& parsed);

std::string helpText(const std::string& programName);
std::string versionText();

}  // namespace lumtor
