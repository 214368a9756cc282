#include "core/app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace lumtor {

namespace {

// Where each option's text starts, so that every line fits 80 columns.
constexpr std::size_t kHelpColumn = 24;

// valueName does two jobs: it decides whether the parser demands a value, and it is the
// placeholder shown in the help and in the "needs a value" message. The functions in apply capture
// nothing, which is what lets them be plain pointers; those of switches ignore the value.
struct OptionRow {
  const char* name;       // without the leading "--"
  char shortName;         // '\0' when it has none
  const char* valueName;  // nullptr for a switch
  const char* help;
  void (*apply)(CommandLine& line, std::string value);
};

// Adding an option is adding a row.
const OptionRow kOptions[] = {
    {"help", 'h', nullptr, "print this help and exit",
     [](CommandLine& line, std::string) { line.help = true; }},
    {"version", 'v', nullptr, "print the version and exit",
     [](CommandLine& line, std::string) { line.version = true; }},
    {"port", '\0', "COMn", "the port selected at start (COM3, com3 or 3), over the\ninstalled CSerial.ini",
     [](CommandLine& line, std::string value) { line.port = std::move(value); }},
    {"prefix", '\0', "DIR", "the folder of the Windows side, instead of $WINEPREFIX",
     [](CommandLine& line, std::string value) { line.prefix = std::move(value); }},
    {"no-record", '\0', nullptr, "record no session in this run, whatever the settings\nsay",
     [](CommandLine& line, std::string) { line.noRecord = true; }},
    {"report", '\0', "RECORD [OUT.pdf]",
     "write the installation report of a session record as PDF\n(default: the record's name with .pdf, in the current\nfolder) and exit; needs no display",
     [](CommandLine& line, std::string value) { line.report = std::move(value); }},
};

// Expects the "=VALUE" part to be cut off already. Names must match in full, and short names
// cannot be joined: "-hv" has three characters and finds no row. The result points into kOptions,
// so it stays valid.
const OptionRow* findOption(std::string_view argument) {
  for (const OptionRow& row : kOptions) {
    if (argument.starts_with("--") && argument.substr(2) == row.name) return &row;
    if (row.shortName && argument.size() == 2 && argument[0] == '-' && argument[1] == row.shortName) return &row;
  }
  return nullptr;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::optional<std::string> attached;
    // The cut is at the first '=', so "--prefix=/a=b" gives "/a=b". Arguments with a single dash
    // are not cut, which makes "-h=1" an unknown argument.
    if (std::size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      attached = std::string(argument.substr(equals + 1));
      argument = argument.substr(0, equals);
    }
    const OptionRow* row = findOption(argument);
    if (!row) {
      parsed.error = "unknown argument " + arguments[i] + "; lumtor --help lists the options";
      return parsed;
    }
    std::string value;
    if (row->valueName) {
      // attached is an optional so that "--port=" differs from "--port": the first has an empty
      // value and ends in the error below, without taking the next argument as its value.
      if (attached) {
        value = *attached;
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      if (value.empty()) {
        parsed.error = std::string("--") + row->name + " needs a value: --" + row->name + " " + row->valueName;
        return parsed;
      }
    } else if (attached) {
      // Also reached for "--help=", where attached holds an empty string but is set.
      parsed.error = std::string("--") + row->name + " takes no value";
      return parsed;
    }
    row->apply(parsed.options, std::move(value));
    // The report's file may follow its record.
    if (std::string_view(row->name) == "report" && i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) {
      // Consumed here because the loop would reject a bare file name as unknown. An argument
      // beginning with '-' is left for the loop to read as an option.
      parsed.options.reportFile = arguments[++i];
    }
  }
  return parsed;
}

std::string helpText(const std::string& programName) {
  std::string text = "Usage: " + programName + " [OPTION]...\n" + "       " + programName +
                     " list|find|read|write|test|commission [OPTION]...\n"
                     "Lumtor, the service tool of the serial switcher (Comutadora) and its RS-485\n"
                     "terminals. Without a subcommand it opens its window; with one it commissions\n"
                     "switchers without a window (" + programName + " SUBCOMMAND --help tells more).\n\n"
                     "Options:\n";
  for (const OptionRow& row : kOptions) {
    std::string names = row.shortName ? std::string("-") + row.shortName + ", " : "    ";
    names += std::string("--") + row.name;
    if (row.valueName) names += std::string(" ") + row.valueName;
    // The text starts at column 24, on the option's line when its name leaves room.
    std::string help = row.help;
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
      help.insert(at + 1, std::string(kHelpColumn, ' '));
    }
    const std::string option = "  " + names;
    text += option.size() + 2 <= kHelpColumn ? option + std::string(kHelpColumn - option.size(), ' ') + help + "\n"
                                              : option + "\n" + std::string(kHelpColumn, ' ') + help + "\n";
  }
  text +=
      "\nEnvironment:\n"
      "  WINEPREFIX            the Windows side of the machine (default ~/.wine): COM\n"
      "                        names, ComDB, drive_c/Ostrane/CSerial.ini\n"
      "  XDG_CONFIG_HOME, HOME where Lumtor.ini lives when the program's folder is not\n"
      "                        writable ($XDG_CONFIG_HOME/Lumtor, else\n"
      "                        ~/.config/Lumtor)\n"
      "  XDG_STATE_HOME        session records go to its Lumtor folder\n"
      "                        (default ~/.local/state/Lumtor)\n"
      "  LUMTOR_MANUAL_SERVER  scheme and host of the manual's web address\n"
      "                        (default http://www.morvane.com.br)\n"
      "  LUMTOR_SCREENSHOT_DIR save a picture of each page and window in that folder,\n"
      "                        then end\n"
      "  LUMTOR_LOOP_PAUSE_REPORT\n"
      "                        write the event loop's longest pause to standard error\n"
      "                        every second\n"
      "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
      "                        the display the window goes to\n";
  return text;
}

std::string versionText() { return "Lumtor 3.1.0.0\n"; }

std::optional<int> answerByItself(const ParsedCommandLine& parsed) {
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "lumtor: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help || parsed.options.version) {
    std::fputs(parsed.options.help ? helpText("lumtor").c_str() : versionText().c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace lumtor
