#include "core/device/terminal.h"

#include "core/device/commands.h"

namespace lumtor {

namespace {
constexpr int kLinesBeforeClearing = 30;

// The chunk as the screen shows it: NUL bytes as "#0", then, when asked, two TABs and the decimal
// value of every byte of that text.
Bytes displayText(const Bytes& chunk, bool withValues) {
  Bytes text;
  text.reserve(chunk.size() + 2);
  for (char c : chunk) {
    if (c == '\0') {
      text += "#0";
    } else {
      text += c;
    }
  }
  if (!withValues) return text;
  Bytes values = "\t\t";
  values.reserve(2 + text.size() * 5);
  for (char c : text) {
    values += '[';
    values += zeroPadded(static_cast<unsigned char>(c), 2);
    values += ']';
  }
  return text + values;
}
}  // namespace

void CommunicationTerminal::show(const Bytes& chunk) {
  const TerminalLayout layout = layout_();
  // At or past the bound: a reception that brings several line breaks jumps over the exact count.
  if (screen_.lineCount() >= kLinesBeforeClearing) screen_.clear();
  Bytes text = displayText(chunk, layout.withValues);
  if (!layout.newestOnTop) {
    screen_.appendText(text);
  } else if (layout.numbered) {
    screen_.insertLineAtTop("Linha " + zeroPadded(screen_.lineCount() + 1, 3) + " - " + text);
  } else {
    screen_.insertLineAtTop(text);
  }
}

void CommunicationTerminal::type(char key) {
  if (!line_.open()) return;
  Bytes s = upperAscii(Bytes(1, key));
  if (s[0] == kEsc) {
    clear();
    return;
  }
  // A failed write leaves the typed line and the log as they were.
  line_.sendTyped(s);
  typedLine_ += s;
  // A display command (D, two digits, a character) or a clear command (L, two digits) ends a line.
  if (typedLine_.size() == 4 || (typedLine_.size() == 3 && typedLine_[0] == 'L')) {
    listener_.typed(s + "\r\n");
    typedLine_.clear();
  } else {
    listener_.typed(s);
  }
}

void CommunicationTerminal::enter() {
  typedLine_.clear();
  screen_.clear();
}

void CommunicationTerminal::clear() {
  screen_.clear();
  listener_.cleared();
  typedLine_.clear();
}

void CommunicationTerminal::relayout() {
  screen_.clear();
}

}  // namespace lumtor
