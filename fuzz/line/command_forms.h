#pragma once
// The forms of every command the program may write to the switcher, as a table, and the test of
// one write against it: a write that matches no form is a fault, whatever the line brought.
#include <cstddef>
#include <string>
#include <vector>

#include "core/text/bytes.h"

namespace lumtor::fuzzing {

// The fill lengths in force: the one every display command carries, and the run of "Limpa".
struct FillLengths {
  std::size_t display = 10;
  std::size_t clearRun = 16;
};

// The fills that a text of the "TM" field gives: a number (10 when it is none), no fill at or
// below 0 and at most 65535; "Limpa" runs TM + 6 counted in eight bits, 0 standing for 256.
FillLengths fillsOf(const Bytes& tmText);

// The forms of the commands that one write carries, in order ("status poll"); none when any part
// of it has no form. Test mode echoes a tick's keys in one write.
std::vector<std::string> commandsIn(const Bytes& bytes, const FillLengths& fill);

// The line's four speeds.
bool isSwitcherSpeed(int bitsPerSecond);

}  // namespace lumtor::fuzzing
