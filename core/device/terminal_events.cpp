#include "core/device/terminal_events.h"

#include "core/device/commands.h"

namespace lumtor {

std::size_t readTerminalEvents(const Bytes& bytes, TerminalEventSink& sink) {
  std::size_t at = 0;
  while (at + 3 <= bytes.size()) {
    // At most one event's bytes: an ESC with only two bytes behind it is then no event at all.
    const FrontEvent event = EventAtFront(bytes.substr(at, 4));
    std::optional<int> address = TerminalAddress(event.addressText);
    if (event.kind == FrontEventKind::TerminalStatus) {
      sink.statusEvent(address, event.value != 0);
      if (!address) sink.thrownAway(4);
      at += 4;
    } else if (event.kind == FrontEventKind::Key && address) {
      sink.keyEvent(*address, event.value, at);
      at += 3;
    } else {
      // No event here, or a key from an unreadable address: reading resumes at the next byte.
      sink.thrownAway(1);
      at += 1;
    }
  }
  return at;
}

}  // namespace lumtor
