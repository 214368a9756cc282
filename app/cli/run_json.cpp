/*
 * Turns a finished run, a listed port and a single setting into nlohmann JSON values, printing
 * nothing and keeping no state. runJson takes its fields from the run's plan and outcome, and
 * leaves the settings to settingsJson and the figures of test mode to testModeJson. What a run or
 * a port lacks is written as null rather than left out, so a script finds the same keys at the top
 * of every run's document.
 */
#include "app/cli/run_json.h"

#include "core/serial/switcher_speeds.h"

namespace lumtor::cli {
namespace {

using nlohmann::json;

// Only Passed counts as passed, so an interrupted run reads "failed" too; exitCode tells the two
// apart.
const char* verdictOf(RunExit exit) { return exit == RunExit::Passed ? "passed" : "failed"; }

json settingsJson(const std::optional<SwitcherSettings>& settings) {
  if (!settings) return nullptr;
  // Each inner pair begins with a string, which makes the library read the list as an object and
  // not as an array of arrays.
  return {{"baud", settingJson(SwitcherSetting::SerialSpeed, (*settings)[SwitcherSetting::SerialSpeed])},
          {"rs485Kbps", settingJson(SwitcherSetting::Rs485Speed, (*settings)[SwitcherSetting::Rs485Speed])},
          {"esc", settingJson(SwitcherSetting::EscVersion, (*settings)[SwitcherSetting::EscVersion])}};
}

json durationsJson(const Durations& durations) {
  return {{"count", durations.count},
          {"lastMs", durations.lastMs},
          {"medianMs", durations.medianMs},
          {"longestMs", durations.longestMs}};
}

json testModeJson(const CommissioningRun& run) {
  const RunGoal goal = run.plan().goal;
  // Only these two goals have figures to tell. A commission whose test mode never ran still gets
  // the object, with its seconds at 0.
  if (goal != RunGoal::Test && goal != RunGoal::Commission) return nullptr;
  const BusStatistics& statistics = run.statistics();
  json terminals = json::array();
  for (int address = 0; address < kTerminalsPolled; ++address) {
    const TerminalFigures& figures = statistics.terminal(address);
    // No availability is a different answer from an availability of 0, so it goes out as null.
    const std::optional<double> availability = figures.availability();
    terminals.push_back({{"address", zeroPadded(address, 2)},
                         {"polls", figures.polls},
                         {"onAnswers", figures.onAnswers},
                         {"offAnswers", figures.offAnswers},
                         {"drops", figures.drops},
                         {"keys", figures.keys},
                         {"availability", availability ? json(*availability) : json(nullptr)}});
  }
  // Made an array at once: a default json is null, and a run that expects no terminal would print
  // null instead of [].
  json expected = json::array();
  for (int terminal : run.plan().expected) expected.push_back(zeroPadded(terminal, 2));
  // The cast comes before the division to keep the fraction: 1500 ms gives 1.5.
  return {{"seconds", static_cast<double>(run.outcome().testModeMs) / 1000.0},
          {"expected", expected},
          {"maxDrops", run.plan().maxDrops},
          {"terminals", terminals},
          {"rounds", durationsJson(statistics.rounds())},
          {"replies", durationsJson(statistics.replies())},
          {"unansweredPolls", statistics.unansweredPolls()},
          {"bytesThrownAway", statistics.thrownAwayBytes()}};
}

json nullWhenEmpty(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

}  // namespace

// A known value goes out under its name in the table of settings, or as the text it came with when
// its code is negative or has no name. A baud named "115200" becomes the number 115200, while the
// version "3.0" stays text.
json settingJson(SwitcherSetting setting, const SettingValue& value) {
  if (!value.known()) return nullptr;
  // dump() throws on text that is not UTF-8, so the switcher's bytes are converted first.
  if (value.code < 0) return cp1252ToUtf8(value.text);
  const std::string name = settingValueName(setting, value.code);
  if (name.empty()) return cp1252ToUtf8(value.text);
  // The speeds are numbers; the ESC return's version is a name.
  if (setting == SwitcherSetting::EscVersion) return name;
  // std::stoi throws on a name that does not begin with a number, so a speed's name in the table
  // must be one.
  return std::stoi(name);
}

// `problem` decides two keys that must agree: "" gives openable true and whyNotOpenable null.
json portJson(const SerialPortEntry& entry, bool offered, const std::string& problem) {
  return {{"port", entry.portName},           {"device", entry.deviceName},
          {"usb", entry.usb},                 {"usbIds", nullWhenEmpty(entry.usbIds)},
          {"serialNumber", nullWhenEmpty(entry.serialNumber)}, {"byId", nullWhenEmpty(entry.byId)},
          {"maker", nullWhenEmpty(entry.maker)}, {"product", nullWhenEmpty(entry.product)},
          {"openable", problem.empty()},      {"whyNotOpenable", nullWhenEmpty(problem)},
          {"hides", nullWhenEmpty(entry.hiddenDevice)}, {"offered", offered}};
}

json runJson(const std::string& subcommand, const CommissioningRun& run) {
  const RunOutcome& outcome = run.outcome();
  // The library sorts an object's keys, so their order here is not the printed one. The exit code
  // is the enumerator's own number: renumbering RunExit changes what scripts read.
  return {{"command", subcommand},
          {"port", run.plan().port},
          {"device", nullWhenEmpty(outcome.entry.deviceName)},
          {"usbIds", nullWhenEmpty(outcome.entry.usbIds)},
          {"serialNumber", nullWhenEmpty(outcome.entry.serialNumber)},
          {"byId", nullWhenEmpty(outcome.entry.byId)},
          {"verdict", verdictOf(outcome.exit)},
          {"exitCode", static_cast<int>(outcome.exit)},
          {"reasons", outcome.reasons},
          {"speedFound", outcome.speedFound ? json(*outcome.speedFound) : json(nullptr)},
          {"speedsSkipped", outcome.speedsSkipped},
          {"fixedSpeed", nullWhenEmpty(outcome.fixedSpeedNote)},
          {"banner", nullWhenEmpty(outcome.banner)},
          {"settingsWritten", settingsJson(outcome.written)},
          {"settingsReadBack", settingsJson(outcome.readBack)},
          {"testMode", testModeJson(run)},
          {"steps", outcome.steps}};
}

}  // namespace lumtor::cli
