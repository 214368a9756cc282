#pragma once
// Test texts and clear commands to the selected terminal, and the run of fill bytes that the
// display commands carry.
#include "core/serial/switcher_line.h"

namespace lumtor {

class TestMessages {
 public:
  explicit TestMessages(SwitcherLine& line) : line_(line) {}
  // The fill length as typed in "TM"; what cannot be read counts as 10.
  void setFillLength(const Bytes& typed);
  const Bytes& fill() const { return fill_; }
  // Each character of `message` in its own display command; nothing on a closed port.
  void sendText(long long terminal, const Bytes& message);
  // The clear command with its own run, `typedFill` + 6 bytes counted in one byte.
  void clearDisplay(long long terminal, const Bytes& typedFill);

 private:
  SwitcherLine& line_;
  Bytes fill_;
};

// "N bytes", the message length label's text.
Bytes messageLengthText(const Bytes& message);

}  // namespace lumtor
