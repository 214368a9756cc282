#pragma once
// Test mode's passes over the bytes received from the switcher, one event after another from the
// front: a status event (ESC, two address digits, the status) or a key event (two address
// digits, the key). Bytes that start neither are thrown away one at a time. Shared by test mode
// and by what rebuilds a session from its record, so both read the same line the same way.
#include <cstddef>
#include <optional>

#include "core/text/bytes.h"

namespace lumtor {

class TerminalEventSink {
 public:
  virtual ~TerminalEventSink() = default;
  // A status event; `address` is nullopt when it cannot be read (its four bytes are lost).
  virtual void statusEvent(std::optional<int> address, bool onLine) = 0;
  // A key event from a readable address, starting at `at` of the bytes read.
  virtual void keyEvent(int address, char key, std::size_t at) = 0;
  // Bytes that start no event (or an unreadable status event's four).
  virtual void thrownAway(std::size_t count) = 0;
};

// Reads the events at the front of `bytes` while three or more bytes are left; how many bytes
// the events used, which the caller removes.
std::size_t readTerminalEvents(const Bytes& bytes, TerminalEventSink& sink);

}  // namespace lumtor
