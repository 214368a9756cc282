#pragma once
// The bytes exchanged with the switcher: command builders and reply recognisers.
#include <optional>

#include "core/text/bytes.h"

namespace lumtor {

inline constexpr char kEsc = '\x1B';

Bytes IdentifyCommand();
Bytes QueryBaudCommand();
Bytes Query485Command();
Bytes QueryEscCommand();
// "XYZ" + the chosen fields ("B%d", "D%d", "E%d"; a negative index gives no field) + "F" ESC ESC.
// Empty when no field is chosen: nothing is to be sent.
Bytes WriteConfigCommand(int baudIndex, int rs485Index, int escIndex);
// The address is written "%2.2d": 00 to 99 for a terminal, more digits for a larger number.
Bytes StatusPollCommand(long long address);
Bytes DisplayCharCommand(long long address, char character, const Bytes& fill);
Bytes ClearDisplayCommand(long long address, const Bytes& fill);
Bytes CursorBackCommand(long long address, const Bytes& fill);

// Does the text hold "T.Vorn Comut" or "Comutadora Morvane" (case-sensitive)?
bool IsIdentifyReply(const Bytes& received);
// The first byte as a one-digit number, -1 when it is not a digit (or there is none).
int QueryReplyIndex(const Bytes& received);

// What the front of the received bytes starts, as test mode reads it. How many bytes each case
// consumes, and how the address text becomes a number, is test mode's business.
enum class FrontEventKind {
  None,            // fewer bytes than any event needs, or a first byte that starts none
  TerminalStatus,  // ESC, two address bytes, status byte (0x00 = off line)
  Key,             // two address bytes (the first a digit), key byte
  Esc20Marker,     // exactly two bytes, ESC and a digit: the switcher speaks ESC return 2.0
};
struct FrontEvent {
  FrontEventKind kind = FrontEventKind::None;
  Bytes addressText;  // the two address bytes as received
  char value = 0;     // status byte or key byte
};
FrontEvent EventAtFront(const Bytes& received);
// The switcher writes addresses as two ASCII digits; anything else is line noise, not an
// address, even where a lenient number reader would make something of it (" 5", "-5", "$A").
std::optional<int> TerminalAddress(const Bytes& text);

}  // namespace lumtor
