#include "core/device/terminal.h"

namespace lumtor {

void CommunicationTerminal::showReceived(const Bytes&) {}
void CommunicationTerminal::mmComunicacaoKeyPress(char) {}
void CommunicationTerminal::PageControl1Change() {}
void CommunicationTerminal::sbClearClick() {}
void CommunicationTerminal::cbAddClick() {}
void CommunicationTerminal::CheckBox1Click() {}

}  // namespace lumtor
