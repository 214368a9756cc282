/*
 * Turns the typed arguments into either a filled SubcommandLine or a text to print with an exit
 * code. parseSubcommand moves shared options behind the subcommand's name, describes the options
 * to CLI11 and lets it write into the line and into two holders, WriteValues and TestValues. Their
 * contents are then converted into the run's plan, and the line is handed over only after the last
 * conversion has worked. Help and errors arrive as exceptions and become the output text.
 */
#include "app/cli/subcommand_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

#include "core/serial/switcher_speeds.h"

namespace lumtor::cli {
namespace {

// The order matters: parseSubcommand uses a name's position here as the index into its table of
// goals.
constexpr const char* kSubcommands[] = {"list", "find", "read", "write", "test", "commission"};

// What a help line may hold before it wraps at 80 columns.
constexpr std::size_t kOptionColumn = 24;

// The settings as typed, before they become codes. An empty optional means the option was not
// given.
struct WriteValues {
  std::optional<int> baud;
  std::optional<int> rs485;
  std::optional<std::string> esc;
};

// `seconds` is optional so that, when it is not given, the plan keeps the time it already has.
struct TestValues {
  std::optional<int> seconds;
  std::string expect;
  int maxDrops = 0;
};

// CLI11 keeps references to these fields and fills them during parse(), so `line` must stay in
// place until then. Several subcommands may share the fields, since just one is chosen.
void addPortOptions(CLI::App& command, SubcommandLine& line) {
  command.add_option("--port", line.ports, "a port to use (COM3, com3, 3, or a network port's\naddress rfc2217://host:port); again for several\nswitchers at once; default: the port the window offers")
      ->type_name("COMn");
  command.add_flag("--json", line.json, "one JSON document per port on standard output");
  command.add_flag("--no-record", line.noRecord, "leave no session record of this run");
  command.add_option("--prefix", line.prefix, "the Windows side, instead of $WINEPREFIX")->type_name("DIR");
}

void addWriteOptions(CLI::App& command, WriteValues& values, RunPlan& plan) {
  command.add_option("--baud", values.baud, "the serial speed to write: 57600, 115200, 38400, 230400")
      ->check(CLI::IsMember(settingValueNames(SwitcherSetting::SerialSpeed)))
      ->type_name("N");
  command.add_option("--rs485", values.rs485, "the RS-485 speed to write, in kbit/s: 177 or 345")
      ->check(CLI::IsMember(settingValueNames(SwitcherSetting::Rs485Speed)))
      ->type_name("KBPS");
  command.add_option("--esc", values.esc, "the ESC return version to write: 3.0 or 2.0")
      ->check(CLI::IsMember(settingValueNames(SwitcherSetting::EscVersion)))
      ->type_name("V");
  command.add_flag("--server-follows", plan.serverFollows,
                   "a network port at its server's fixed speed: you set\nthe server's line to --baud yourself, so the write\nmay move the switcher's speed");
}

void addTestOptions(CLI::App& command, TestValues& values, bool secondsNeeded) {
  auto* seconds = command.add_option("--seconds", values.seconds, "how long test mode runs")->type_name("N");
  // From one second to a day, 86400 s.
  seconds->check(CLI::Range(1, 24 * 3600));
  if (secondsNeeded) seconds->required();
  command.add_option("--expect", values.expect, "terminals that must be on line, as 00,01,03")->type_name("LIST");
  command.add_option("--max-drops", values.maxDrops, "how often a terminal may drop off line (default 0)")
      ->check(CLI::Range(0, 1000000))
      ->type_name("K");
}

// Reads "00,01,03" as 0, 1 and 3. Empty text gives no terminals, empty items are skipped, and a
// terminal named twice is kept twice.
std::vector<int> terminalsOf(const std::string& list) {
  std::vector<int> terminals;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    if (item.empty()) continue;
    // Length and digits are checked before std::stoi, which therefore cannot throw. "7" and "07"
    // are the same terminal; "11" is refused.
    if (item.size() > 2 || !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(item) > 10) {
      // A CLI11 error, so that parseSubcommand reports it like any other wrong usage.
      throw CLI::ValidationError("--expect", "a terminal is 00 to 10, not " + item);
    }
    terminals.push_back(std::stoi(item));
  }
  return terminals;
}

// Lays out the help so that descriptions start in one column, with the line breaks written in them
// kept.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(kOptionColumn); }
  std::string make_usage(const CLI::App* app, std::string) const override {
    // A subcommand's usage line would lack the program's name, so it is put in front.
    return CLI::Formatter::make_usage(app, app->get_parent() ? "lumtor " + app->get_name() : "lumtor");
  }
  // The option's text begins on its own line's column, never on a line of its own.
  std::string make_option(const CLI::Option* option, bool positional) const override {
    std::string name = "  " + make_option_name(option, positional) + make_option_opts(option);
    std::string description = make_option_desc(option);
    std::string text;
    // The name is written together with the description's first line, so an option needs a
    // description to be shown.
    std::stringstream lines(description);
    bool first = true;
    for (std::string part; std::getline(lines, part);) {
      if (first) {
        // A name of 22 characters, indent included, still fits with two spaces after it; from 23
        // on the description starts on the next line.
        text += name.size() + 1 < kOptionColumn ? name + std::string(kOptionColumn - name.size(), ' ') + part
                                                : name + "\n" + std::string(kOptionColumn, ' ') + part;
      } else {
        text += "\n" + std::string(kOptionColumn, ' ') + part;
      }
      first = false;
    }
    return text + "\n";
  }
};

}  // namespace

namespace {

bool isSubcommand(const std::string& argument) {
  return std::find(std::begin(kSubcommands), std::end(kSubcommands), argument) != std::end(kSubcommands);
}

// Where the subcommand's name stands, after the shared options only; 0 for none.
std::size_t subcommandAt(const std::vector<std::string>& arguments) {
  // Starts after the program's name at index 0, which is why 0 is free to mean none.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (isSubcommand(argument)) return i;
    if (argument == "--prefix") {
      // Skipped unread, so that a folder called "list" is not taken for the subcommand: in "lumtor
      // --prefix list read" the answer is 3.
      ++i;  // its folder
    } else if (argument.rfind("--prefix=", 0) != 0 && argument != "--no-record") {
      // Any other argument before the name means that no subcommand was asked for, even if its
      // name comes later.
      return 0;
    }
  }
  return 0;
}

}  // namespace

bool namesSubcommand(const std::vector<std::string>& arguments) { return subcommandAt(arguments) != 0; }

ParsedSubcommand parseSubcommand(const std::vector<std::string>& typed) {
  // The shared options given before the subcommand's name count as given after it.
  std::vector<std::string> arguments = typed;
  // "lumtor --no-record read --json" becomes "lumtor read --json --no-record", since the shared
  // options are declared on the subcommands and not on the program itself.
  if (const std::size_t at = subcommandAt(typed); at > 1) {
    arguments = {typed[0]};
    arguments.insert(arguments.end(), typed.begin() + static_cast<std::ptrdiff_t>(at), typed.end());
    arguments.insert(arguments.end(), typed.begin() + 1, typed.begin() + static_cast<std::ptrdiff_t>(at));
  }
  SubcommandLine line;
  WriteValues write;
  TestValues test;

  CLI::App app("Commissions switchers without the window; exit codes: 0 passed, 1 a check\n"
               "failed, 2 usage, 3 a port not opened, 4 no switcher, 130 interrupted.",
               "lumtor");
  // Set before the subcommands are added, because CLI11 gives a subcommand its parent's formatter
  // when it is created.
  app.formatter(std::make_shared<HelpFormatter>());
  // Exactly one, which is what lets the code after parse() take the front of the list of
  // subcommands.
  app.require_subcommand(1);
  auto* list = app.add_subcommand("list", "the serial ports, as the window lists them");
  list->add_flag("--json", line.json, "one JSON document on standard output");
  list->add_option("--prefix", line.prefix, "the Windows side, instead of $WINEPREFIX")->type_name("DIR");
  auto* find = app.add_subcommand("find", "find the switcher at its four speeds");
  auto* read = app.add_subcommand("read", "find it and read its three settings");
  auto* writeCommand = app.add_subcommand("write", "write its settings, find it again and check them");
  auto* testCommand = app.add_subcommand("test", "find it and run test mode");
  auto* commission = app.add_subcommand("commission", "find, write, check and test, with one verdict");
  for (CLI::App* command : {find, read, writeCommand, testCommand, commission}) addPortOptions(*command, line);
  addWriteOptions(*writeCommand, write, line.plan);
  addWriteOptions(*commission, write, line.plan);
  addTestOptions(*testCommand, test, true);
  addTestOptions(*commission, test, false);
  auto* reportFile =
      commission->add_option("--report", line.reportFile, "write the installation report there (PDF)")->type_name("OUT.pdf");
  auto* eachPlugged = commission->add_flag("--each-plugged", line.eachPlugged,
                                           "a station: commission each switcher whose adapter is\nplugged in from now on, "
                                           "until Ctrl-C; the ports\nlisted at the start are left alone");
  // The station picks its ports as they appear and names its own reports, so a fixed port or a
  // single report file contradicts it.
  eachPlugged->excludes(commission->get_option("--port"))->excludes(reportFile);
  // Given without --each-plugged, this is a usage error.
  commission
      ->add_option("--report-folder", line.reportFolder,
                   "where the station saves each unit's report (default:\nthe current folder)")
      ->type_name("DIR")
      ->needs(eachPlugged);

  ParsedSubcommand parsed;
  // CLI11 takes a vector from the last argument to the first, without the program's name: "lumtor
  // read --json" becomes "--json", "read". The list must hold at least the program's name, which
  // rend() - 1 leaves out.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
  try {
    app.parse(reversed);
    const CLI::App* chosen = app.get_subcommands().front();
    line.name = chosen->get_name();
    // In the order of kSubcommands: "write" is at 3 and gets RunGoal::Write. The first entry only
    // holds the place of "list", which has no goal of its own.
    const RunGoal goals[] = {RunGoal::Find, RunGoal::Find, RunGoal::Read, RunGoal::Write, RunGoal::Test, RunGoal::Commission};
    line.plan.goal = goals[std::find(std::begin(kSubcommands), std::end(kSubcommands), line.name) - std::begin(kSubcommands)];
    // An option that was not given stays without a code. The speeds were read as numbers and are
    // turned back into text, as codes are looked up by name.
    const auto codeOf = [](SwitcherSetting setting, const std::optional<std::string>& name) {
      return name ? settingCodeOf(setting, *name) : std::nullopt;
    };
    line.plan.values = {codeOf(SwitcherSetting::SerialSpeed, write.baud ? std::optional(std::to_string(*write.baud)) : std::nullopt),
                        codeOf(SwitcherSetting::Rs485Speed, write.rs485 ? std::optional(std::to_string(*write.rs485)) : std::nullopt),
                        codeOf(SwitcherSetting::EscVersion, write.esc)};
    if (test.seconds) line.plan.testSeconds = *test.seconds;
    line.plan.expected = terminalsOf(test.expect);
    line.plan.maxDrops = test.maxDrops;
    // Moved last, since terminalsOf can still throw and a refused command line must not leave a
    // line to run.
    parsed.line = std::move(line);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to come first. The help shown is that
    // of the subcommand already named, or else the program's.
    const CLI::App* chosen = app.get_subcommands().empty() ? &app : app.get_subcommands().front();
    parsed.output = chosen->help();
  } catch (const CLI::ParseError& error) {
    // The parser is handed the arguments from the end, and its own sentence names what it did
    // not expect backwards: they are named here in the order typed.
    std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
      // `true` also collects what the subcommand left over, not just the program itself.
      const std::vector<std::string> extras = app.remaining(true);
      what = std::string(extras.size() == 1 ? "this argument was" : "these arguments were") + " not expected:";
      for (const std::string& extra : extras) what += " " + extra;
    }
    parsed.output = "lumtor: " + what + "; lumtor " +
                    (app.get_subcommands().empty() ? std::string() : app.get_subcommands().front()->get_name() + " ") +
                    "--help lists the options\n";
    // The usage code that the program's help text promises.
    parsed.exitCode = 2;
  }
  return parsed;
}

}  // namespace lumtor::cli
