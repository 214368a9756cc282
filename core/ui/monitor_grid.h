#pragma once
// The monitor grid: a row for each terminal test mode polls, 00 to 10, under the headings' row.
#include "core/text/text_lines.h"
#include "core/ui/controls.h"

namespace lumtor {

inline constexpr int kMonitorLastTerminal = 10;
inline constexpr int kMonitorGridColumns = 3;  // "ID", "Status", "Dados"
inline constexpr int kMonitorGridRows = kMonitorLastTerminal + 2;
inline constexpr bool hasMonitorRow(long long address) { return address >= 0 && address <= kMonitorLastTerminal; }
inline constexpr int monitorRowOf(int address) { return address + 1; }

// Text for a "Dados" cell from 1 to 4 bytes; first clears `log` when it takes over 2000 rows.
Bytes FormatMonitorData(TextLines& log, const Bytes& data);
// Headings "ID", "Status", "Dados" and the addresses 00 to 10 in column 0; nothing else.
void ResetMonitorGrid(Grid& grid);

}  // namespace lumtor
