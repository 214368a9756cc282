#pragma once
// The program-wide variables every handler reads and writes directly.
#include <array>
#include <cstdint>

#include "core/text/bytes.h"

namespace lumtor {

// Which configuration query waits for its reply; the numbers are the program's own codes.
enum class PendingQuery : std::uint8_t {
  None = 0,
  SerialSpeed = 1,  // cbSTBAUD
  Rs485Speed = 2,   // cbSTVEL485
  EscVersion = 3,   // cbESC
  // "V" was typed on the communication page: its reply belongs to no box.
  TypedIdentify = 9,
};

// Named values of SearchStep. Steps 0 to 7 come in pairs, one pair per speed: the even step sends
// "V", the odd step after it checks the reply.
enum SearchStepMark : std::uint8_t {
  kFirstSearchStep = 0,
  kLastCheckStep = 7,
  kWriteDueStep = 99,  // a hit with AutoWrite on: the next tick clicks "Gravar"
};

struct ProgramState {
  // Buffers.
  Bytes RxBuffer;   // every received chunk, in arrival order; consumers take from the front
  Bytes TypedLine;  // terminal characters typed since the last line break written to the log
  Bytes FillChars;  // run of 'a' bytes appended to display commands; length follows edTM

  // The device search. SearchActive has a second meaning: test mode takes it as "stop", and its
  // timer re-arms only while it is false; stopping test mode sets it true.
  bool SearchActive = false;
  std::uint8_t SearchStep = kFirstSearchStep;  // 0..7, or kWriteDueStep
  std::int32_t SearchInterval = 0;             // ms, from the search timer's second tick on
  bool AutoWriteDone = false;                  // this search's automatic write has been issued

  // Configuration queries and the read-back.
  PendingQuery QueryKind = PendingQuery::None;
  bool ConfigRefresh = false;

  // Test mode.
  std::uint8_t PollIndex = 0;
  bool PollDue = false;

  // Settings, loaded from the settings file except FixedBaud, which only the dialog sets.
  bool AutoWrite = false;
  bool AutoTest = false;
  bool ClearComDb = false;
  bool FixedBaud = false;

  // The value written as the COM port database.
  std::array<std::uint8_t, 32> ComDbImage{};
};

// The same assignments start a search wherever it starts.
void startSearch(ProgramState& v);
// The configuration page's "Reset": back to idle, with the next poll due from terminal 00.
void resetSearch(ProgramState& v);

}  // namespace lumtor
