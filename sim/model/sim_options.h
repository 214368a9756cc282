#pragma once
// The simulator's command line: options that set up a switcher model, and its help.
#include <string>
#include <utility>
#include <vector>

#include "sim/model/switcher_model.h"

namespace lumtor::sim {

// The COM number used when none is asked for is the first free one from this up: well above the
// numbers the machine's own serial ports take.
inline constexpr int kFirstSimulatedCom = 20;

// Terminals on line when --online is not given.
inline const std::vector<int> kDefaultOnline{1, 2, 3};

struct SimOptions {
  std::string prefix;    // empty: $WINEPREFIX, else ~/.wine
  int com = 0;           // 0: the first free number from kFirstSimulatedCom up
  int serialSpeedIndex = 1;
  int rs485Index = 1;
  bool esc20 = false;
  bool silent = false;
  int lateMs = 0;
  bool noise = false;
  bool garble = false;
  bool echo = false;
  Bytes inject;          // put behind every injectEvery-th answer
  int injectEvery = 1;
  Bytes banner = kDefaultBanner;
  std::vector<int> online = kDefaultOnline;
  std::vector<std::pair<int, Bytes>> keys;  // scripts, terminal and keys
  bool trace = false;
  std::string replay;  // a session record to play back instead of the switcher's own answers
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program's name. Throws std::invalid_argument with a message for
// the user on anything it does not understand.
SimOptions parseOptions(const std::vector<std::string>& args);
void applyOptions(const SimOptions& options, SwitcherModel& model);
std::string helpText();
// The simulator with the version of the program it goes with.
std::string versionText();

// The Windows side of the machine as the options and environment say.
std::string resolvePrefix(const SimOptions& options);

}  // namespace lumtor::sim
