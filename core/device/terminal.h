#pragma once
// The communication page: a raw terminal on the serial line. What arrives is shown on its screen;
// what is typed goes to the line and, line by line, to the log.
#include <functional>

#include "core/serial/switcher_line.h"
#include "core/text/text_lines.h"

namespace lumtor {

class TerminalListener {
 public:
  virtual ~TerminalListener() = default;
  // What was typed and sent, for the log; a finished command ends with a line break.
  virtual void typed(const Bytes& text) = 0;
  // ESC typed, or the screen's clear: the log empties with the screen.
  virtual void cleared() = 0;
};

// How the screen shows what arrives.
struct TerminalLayout {
  bool newestOnTop = false;   // each reception on its own line at the top
  bool withValues = false;    // the decimal value of every byte after two TABs
  bool numbered = false;      // the top lines numbered
};

class CommunicationTerminal : public LineScreen {
 public:
  // `layout` tells how the screen shows what arrives, as the page's boxes say now.
  CommunicationTerminal(SwitcherLine& line, TextLines& screen, std::function<TerminalLayout()> layout, TerminalListener& listener)
      : line_(line), screen_(screen), layout_(std::move(layout)), listener_(listener) {}

  void show(const Bytes& chunk) override;
  // One typed character (a Windows-1252 byte); the screen never shows it.
  void type(char key);
  // The page is shown: a fresh screen.
  void enter();
  void clear();
  // The layout changed: what the screen showed no longer fits it.
  void relayout();

 private:
  SwitcherLine& line_;
  TextLines& screen_;
  std::function<TerminalLayout()> layout_;
  TerminalListener& listener_;
  Bytes typedLine_;  // typed since the last line break written to the log
};

}  // namespace lumtor
