#pragma once
// What a command-line run asks of one switcher, and what came of it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/device/switcher_settings.h"
#include "core/platform/port_source.h"

namespace lumtor {

enum class RunGoal : std::uint8_t { Find, Read, Write, Test, Commission };

// The command line's exit codes; with several ports, the worst of them.
enum class RunExit : int {
  Passed = 0,
  CheckFailed = 1,
  Usage = 2,
  PortNotOpened = 3,
  NoSwitcher = 4,
  Interrupted = 130,
};

struct RunPlan {
  RunGoal goal = RunGoal::Find;
  std::string port;  // a COM name
  // The codes to write, by setting; what is not given gets the window's default.
  std::array<std::optional<int>, 3> values{};
  int testSeconds = 20;
  std::vector<int> expected;  // terminals that must be heard on line
  int maxDrops = 0;           // an ON answer followed by an OFF one, per terminal
  // A network port at its server's fixed speed: the technician sets the server's line to the
  // speed written, so a write may move the switcher's.
  bool serverFollows = false;
};

struct RunOutcome {
  RunExit exit = RunExit::Passed;
  std::vector<std::string> reasons;  // one sentence each, why the run did not pass
  std::vector<std::string> steps;    // what was done, in order
  SerialPortEntry entry;  // the port as the list shows it; its device empty when not listed
  // bit/s, where the switcher was found first; at a server's fixed speed, the one the switcher
  // reports running at
  std::optional<int> speedFound;
  std::vector<int> speedsSkipped;  // bit/s the port cannot run, left out of the search
  std::string banner;             // the switcher's identification, one line
  // What a network port at its server's fixed speed said of itself when it opened; "" otherwise.
  std::string fixedSpeedNote;
  std::optional<SwitcherSettings> written;
  std::optional<SwitcherSettings> readBack;
  std::int64_t testModeMs = 0;
  // The keys typed on each terminal in test mode, as they came (the first 64 of each).
  std::vector<std::pair<int, Bytes>> keysTyped;
};

// How the worst of several exits is chosen: interrupted, then the port, the switcher, a check.
RunExit worstOf(RunExit a, RunExit b);

}  // namespace lumtor
