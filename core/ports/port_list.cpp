#include "core/ports/port_list.h"

namespace lumtor {

int ListSerialPorts(Context&) { return 0; }
void PortList::lbListaCOMClick() {}
void PortList::Atualiza1Click() {}
void PortList::tmLocalizaCOMTimer() {}

}  // namespace lumtor
