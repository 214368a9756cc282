#include "core/device/commands.h"

namespace lumtor {

Bytes IdentifyCommand() { return {}; }
Bytes QueryBaudCommand() { return {}; }
Bytes Query485Command() { return {}; }
Bytes QueryEscCommand() { return {}; }
Bytes WriteConfigCommand(int, int, int) { return {}; }
Bytes StatusPollCommand(int) { return {}; }
Bytes DisplayCharCommand(int, char, const Bytes&) { return {}; }
Bytes ClearDisplayCommand(int, const Bytes&) { return {}; }
Bytes CursorBackCommand(int, const Bytes&) { return {}; }
bool IsIdentifyReply(const Bytes&) { return false; }
int QueryReplyIndex(const Bytes&) { return -1; }

}  // namespace lumtor
