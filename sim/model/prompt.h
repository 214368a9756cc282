#pragma once
// The simulator's prompt: the commands a person types while it runs (keys on a terminal,
// terminals on and off, ESC 2.0...), and what the switcher model looks like now.
#include <string>
#include <string_view>

#include "sim/model/switcher_model.h"

namespace lumtor::sim {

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
