#pragma once
// The bytes exchanged with the switcher: command builders and reply recognisers.
#include <optional>

#include "core/text/bytes.h"

namespace lumtor {

Bytes IdentifyCommand();
Bytes QueryBaudCommand();
Bytes Query485Command();
Bytes QueryEscCommand();
// "XYZ" + the chosen fields ("B%d", "D%d", "E%d"; a negative index gives no field) + "F" ESC ESC.
// Empty when no field is chosen: nothing is to be sent.
Bytes WriteConfigCommand(int baudIndex, int rs485Index, int escIndex);
Bytes StatusPollCommand(int address);
Bytes DisplayCharCommand(int address, char character, const Bytes& fill);
Bytes ClearDisplayCommand(int address, const Bytes& fill);
Bytes CursorBackCommand(int address, const Bytes& fill);

// Does the text hold "T.Vorn Comut" or "Comutadora Morvane" (case-sensitive)?
bool IsIdentifyReply(const Bytes& received);
// The first byte as a one-digit number, -1 when it is not a digit (or there is none).
int QueryReplyIndex(const Bytes& received);

}  // namespace lumtor
