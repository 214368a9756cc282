#pragma once
// The monitor grid's shared routines.
#include "core/ui/controls.h"

namespace lumtor {

// Text for a "Dados" cell from 1 to 4 bytes; first clears `log` when it holds over 2000 lines.
Bytes FormatMonitorData(Memo& log, const Bytes& data);
// Headings "ID", "Status", "Dados" and the addresses 00 to 10 in column 0; nothing else.
void ResetMonitorGrid(Grid& grid);

}  // namespace lumtor
