/*
 * Touches neither log nor grid; the text returned is empty for any data.
 */
#include "core/device/monitor_grid.h"

namespace lumtor {

Bytes FormatMonitorData(Memo&, const Bytes&) { return {}; }
void ResetMonitorGrid(Grid&) {}

}  // namespace lumtor
