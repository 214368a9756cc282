#pragma once
// The simulator's command line and its prompt: options that set up a switcher model, and the
// commands a person types while it runs (keys on a terminal, terminals on and off, ESC 2.0...).
// Texts typed here are UTF-8 and reach the device as Windows-1252 bytes; escapes give raw bytes.
#include <optional>
#include <string>
#include <string_view>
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

// "05", "1,2,7", "0-3,9", "all", "none" into terminal numbers 0 to 10.
std::optional<std::vector<int>> parseTerminalList(std::string_view text);
// A terminal number 0 to 10 (one or two digits).
std::optional<int> parseTerminal(std::string_view text);
// UTF-8 text with the escapes \r \n \t \b \e \\ \xHH into the bytes a keyboard sends.
std::optional<Bytes> parseKeys(std::string_view text);
// Hexadecimal bytes, two digits each, blanks between them allowed: "1B", "1B00FF", "1b 00".
std::optional<Bytes> parseHex(std::string_view text);
// Bytes shown readably: printable text as it is, others as the escapes above.
std::string showBytes(const Bytes& bytes);

// The outcome of one line typed at the prompt.
struct PromptOutcome {
  std::string message;  // for the person at the prompt; may be empty
  Bytes send;           // bytes put on the line now (KeyEvents, injected noise)
  bool quit = false;
};

PromptOutcome runPromptCommand(std::string_view line, SwitcherModel& model);
std::string promptHelp();
// Settings, terminals and their displays, a few lines.
std::string describe(const SwitcherModel& model);

}  // namespace lumtor::sim
