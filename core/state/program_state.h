#pragma once
// The program-wide variables every handler reads and writes directly.
#include <array>
#include <cstdint>

#include "core/text/bytes.h"

namespace lumtor {

struct ProgramState {
  Bytes RxBuffer;       // every received chunk, in arrival order; consumers take from the front
  Bytes TypedLine;      // terminal characters typed since the last line break written to the log
  Bytes FillChars;      // run of 'a' bytes appended to display commands; length follows edTM
  bool SearchActive = false;
  std::uint8_t SearchStep = 0;    // 0..7, or 99: automatic write due
  std::int32_t SearchInterval = 0;  // ms, from the search timer's second tick on
  std::uint8_t QueryKind = 0;     // 0 none, 1 baud, 2 RS-485, 3 ESC version, 9 typed "V"
  bool ConfigRefresh = false;
  std::uint8_t PollIndex = 0;
  bool PollDue = false;
  bool AutoWrite = false;
  bool AutoWriteDone = false;
  bool AutoTest = false;
  bool ClearComDb = false;
  bool FixedBaud = false;
  std::array<std::uint8_t, 32> ComDbImage{};
};

}  // namespace lumtor
