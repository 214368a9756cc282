#pragma once
// The monitor grid's shared routines.
#include "core/ui/controls.h"

namespace lumtor {

// Test mode polls terminals 00 to 10; each has a row, under the headings' row.
inline constexpr int kLastPolledTerminal = 10;
inline constexpr int kMonitorGridColumns = 3;  // "ID", "Status", "Dados"
inline constexpr int kMonitorGridRows = kLastPolledTerminal + 2;
inline constexpr bool hasMonitorRow(long long address) { return address >= 0 && address <= kLastPolledTerminal; }
inline constexpr int monitorRowOf(int address) { return address + 1; }

// Text for a "Dados" cell from 1 to 4 bytes; first clears `log` when it takes over 2000 rows.
Bytes FormatMonitorData(Memo& log, const Bytes& data);
// Headings "ID", "Status", "Dados" and the addresses 00 to 10 in column 0; nothing else.
void ResetMonitorGrid(Grid& grid);

}  // namespace lumtor
