#pragma once
// What a key typed on a terminal does: test mode's echo and the log's mirror of it follow the same
// four kinds.
#include "core/device/commands.h"

namespace lumtor {

enum class TerminalKey {
  Backspace,  // BS: one character back
  Enter,      // CR: shown as "Cr"
  Clear,      // ESC or DEL: the display empties
  Plain,      // any other byte: shown as it is
};

constexpr TerminalKey terminalKeyOf(char key) {
  switch (key) {
    case '\x08': return TerminalKey::Backspace;
    case '\x0D': return TerminalKey::Enter;
    case kEsc:
    case '\x7F': return TerminalKey::Clear;
    default: return TerminalKey::Plain;
  }
}

}  // namespace lumtor
