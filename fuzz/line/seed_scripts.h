#pragma once
// The line fuzzer's first inputs: the situations the ordinary tests script (a search at each
// speed, the automatic bring-up, test mode's events and noise, the ESC 2.0 answer, an echoing
// adapter, a pulled adapter), and the traffic of a real session as its record has it.
#include <string>
#include <vector>

#include "core/text/bytes.h"

namespace lumtor::fuzzing {

struct SeedScript {
  std::string name;
  Bytes script;
};

std::vector<SeedScript> seedScripts();

// A session of the program against the switcher model (the bring-up, test mode with keys, a
// message, the communication page), as its session record holds it.
Bytes recordedSession();

// The switcher's side of a record as a script without the model: what it received arrives at
// the times the record has, after a click on "Iniciar".
Bytes scriptOfRecord(const Bytes& record);

}  // namespace lumtor::fuzzing
