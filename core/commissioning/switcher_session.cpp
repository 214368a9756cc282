/*
 * Builds each part from those declared before it, so the order of the members in the class
 * matters: the line needs the port, the messages the line, and the bring-up nearly all of them.
 */
#include "core/commissioning/switcher_session.h"

namespace lumtor {

SwitcherSession::SwitcherSession(SerialDevice& device, EventLoop& loop, Dispatcher& dispatcher, Dialogs& dialogs,
                                 SessionFiles* records, const ProgramSettings& settings, BringUpListener& listener)
    : port(device),
      recorder(loop, dialogs, records),
      line(port, loop),
      messages(line),
      statistics([&loop] { return loop.nowMs(); }),
      bringUp(port, line, loop, dispatcher, settings, messages.fill(), &recorder, listener) {
  port.setLineEvents(&recorder);
  bringUp.setBusObserver(&statistics);
}

SwitcherSession::~SwitcherSession() {
  // Closed while the record and the bring-up still hear of it.
  port.ClosePort();
}

}  // namespace lumtor
