#include "core/settings/terminal_network_file.h"

namespace lumtor {

bool TerminalNetworkFile::installedFileExists() {
  return ctx_.platform.files.isFile(ctx_.platform.locations.installedNetworkFile);
}
void TerminalNetworkFile::takePortName() {}
void TerminalNetworkFile::ToolButton4Click() {}
void TerminalNetworkFile::ToolButton3Click() {}

}  // namespace lumtor
