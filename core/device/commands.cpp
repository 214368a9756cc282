/*
 * Builds the byte strings for the switcher and recognises what comes back. The functions keep no
 * state and send nothing themselves. The recognisers leave the buffer as it is, so removing
 * consumed bytes falls to the caller.
 */
#include "core/device/commands.h"

#include <string>

namespace lumtor {
namespace {

constexpr const char* kBanners[] = {"T.Vorn Comut", "Comutadora Morvane"};

Bytes address(long long value) { return zeroPadded(value, 2); }

// A terminal command's head: its letter, then the terminal's address.
Bytes headed(char command, long long addressValue) { return Bytes(1, command).append(address(addressValue)); }

// Letter and index are joined without a separator: 'B' with 1 gives "B1".
void addField(Bytes& out, char letter, int index) {
  if (index < 0) return;
  out += letter;
  out += std::to_string(index);
}

}  // namespace

Bytes IdentifyCommand() { return "V"; }
Bytes QueryBaudCommand() { return "XYZVF"; }
Bytes Query485Command() { return "XYZCF"; }
Bytes QueryEscCommand() { return "XYZSF"; }

// Indexes 1, 1 and 0 give "XYZB1D1E0F" and two ESC bytes; 1, -1 and -1 give "XYZB1F" and the same
// ending.
Bytes WriteConfigCommand(int baudIndex, int rs485Index, int escIndex) {
  Bytes fields;
  addField(fields, 'B', baudIndex);
  addField(fields, 'D', rs485Index);
  addField(fields, 'E', escIndex);
  if (fields.empty()) return {};
  return "XYZ" + fields + "F" + kEsc + kEsc;
}

Bytes StatusPollCommand(long long addressValue) { return headed('T', addressValue); }

// Address 5 with 'A' gives "D05A", followed by the fill.
Bytes DisplayCharCommand(long long addressValue, char character, const Bytes& fill) {
  return headed('D', addressValue).append(1, character).append(fill);
}

Bytes ClearDisplayCommand(long long addressValue, const Bytes& fill) { return headed('L', addressValue).append(fill); }

Bytes CursorBackCommand(long long addressValue, const Bytes& fill) {
  return headed('O', addressValue).append(1, '\x10').append(fill);
}

// The banner may stand anywhere, so stray bytes around it do no harm.
bool IsIdentifyReply(const Bytes& received) {
  for (const char* banner : kBanners) {
    if (received.find(banner) != Bytes::npos) return true;
  }
  return false;
}

int QueryReplyIndex(const Bytes& received) {
  if (received.empty() || !isDigit(received.front())) return -1;
  return received.front() - '0';
}

// The exact two-byte case needs its own length test, as ESC and a digit also begin a terminal
// status. ESC, "05" and 0x01 give address "05" and value 1. Three bytes starting with ESC give
// None until a fourth arrives.
FrontEvent EventAtFront(const Bytes& received) {
  FrontEvent event;
  if (received.size() == 2 && received[0] == kEsc && isDigit(received[1])) {
    event.kind = FrontEventKind::Esc20Marker;
  } else if (received.size() >= 4 && received[0] == kEsc) {
    event.kind = FrontEventKind::TerminalStatus;
    event.addressText = received.substr(1, 2);
    event.value = received[3];
  } else if (received.size() >= 3 && isDigit(received[0])) {
    event.kind = FrontEventKind::Key;
    event.addressText = received.substr(0, 2);
    event.value = received[2];
  }
  return event;
}

std::optional<int> TerminalAddress(const Bytes& text) {
  if (text.size() != 2 || !isDigit(text[0]) || !isDigit(text[1])) return std::nullopt;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace lumtor
