#pragma once
// The switcher as a device: it keeps its three settings and the terminals 00 to 10 behind it,
// reads the bytes the host sends as an incremental stream of commands, and says what it sends back.
//
// Line speed: bytes that reach the switcher at a speed other than its own are garbled on the wire;
// the switcher drops them (and whatever partial command it held) and answers nothing, or, with
// garbleAtWrongSpeed, a few garbled bytes. What it sends is read by a host at another speed as
// nothing or garbage the same way (hostReads).
//
// Display commands end with a fill of 'a' bytes. The shown character is always the one byte right
// after the address, so it may itself be an 'a'; the fill is the run of 'a' bytes after the
// command and ends at the first other byte. No command starts with 'a', so this never swallows
// the next command, and a fill split across several arrivals is still counted as one.
//
// Terminal displays are one unbounded line with a cursor: a character is written at the cursor
// (over what is there, or at the end) and moves it right; cursor back moves it left, not past the
// start; clear empties the line. Commands for a terminal that is off line do not reach it.
//
// Status polls are answered ESC, two address digits and 0x01 (on line) or 0x00; in the ESC 2.0
// format the answer is the older two bytes, ESC and '1' (on line) or '0'.
//
// Keys: typeKeys sends one KeyEvent per key of an on-line terminal at once. A script of keys
// (scriptKeys) is typed one key per status poll of that terminal: the next key's KeyEvent follows
// the TerminalStatusEvent, so a program in test mode sees the keys arrive at its polling pace.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/text/bytes.h"

namespace lumtor::sim {

inline constexpr int kTerminalCount = 11;  // addresses 00 to 10
inline constexpr char kEsc = '\x1B';

// The serial speed of a stored index (0 57600, 1 115200, 2 38400, 3 230400), 0 when out of range.
int serialSpeedOfIndex(int index);
// The stored index of a serial speed, -1 when the switcher cannot run at it.
int indexOfSerialSpeed(int bitsPerSecond);

inline constexpr int kSerialSpeedCount = 4;
inline constexpr int kRs485Count = 2;  // 0 177 kbit/s, 1 345 kbit/s
inline constexpr int kEscCount = 2;    // 0 version 3.0, 1 version 2.0

// Default identification text, and a text that some other device might answer instead.
inline const Bytes kDefaultBanner = "Comutadora Morvane CM-485 v3.0\r\n";
inline const Bytes kNotBannerText = "Modem OK\r\n";

struct TerminalDisplay {
  Bytes text;
  std::size_t cursor = 0;
};

// One command the switcher has read, without its fill, with the number of fill bytes after it.
struct ReadCommand {
  Bytes text;
  std::size_t fill = 0;
};

class SwitcherModel {
 public:
  SwitcherModel();

  // Bytes received from the host whose line runs at `hostBitsPerSecond`; returns what the switcher
  // sends back at once (the fronts add replyDelayMs before the host sees it).
  Bytes receive(const Bytes& bytes, int hostBitsPerSecond);
  // The host let go of the line: a command it left unfinished is forgotten.
  void resetLine();

  // Keys typed now on `terminal`: the KeyEvents the switcher sends. Empty when the terminal is
  // off line or unknown.
  Bytes typeKeys(int terminal, const Bytes& keys);
  // Keys to be typed on `terminal`, one per status poll of it, after those already waiting.
  void scriptKeys(int terminal, const Bytes& keys);
  std::size_t scriptedKeysLeft(int terminal) const;

  // What a host whose line runs at `hostBitsPerSecond` reads of bytes the switcher sends now.
  // Called by the fronts when the bytes reach the host, so a late reply meets the host's speed of
  // that moment.
  Bytes hostReads(const Bytes& sent, int hostBitsPerSecond);

  // Settings, as the switcher stores them (indexes of the tables above).
  int serialSpeedIndex() const { return serialSpeedIndex_; }
  int rs485Index() const { return rs485Index_; }
  int escIndex() const { return escIndex_; }
  void setSerialSpeedIndex(int index);
  void setRs485Index(int index);
  void setEscIndex(int index);
  int bitsPerSecond() const { return serialSpeedOfIndex(serialSpeedIndex_); }
  bool esc20() const { return escIndex_ == 1; }

  const Bytes& banner() const { return banner_; }
  void setBanner(const Bytes& text) { banner_ = text; }

  bool online(int terminal) const;
  void setOnline(int terminal, bool on);
  void setAllOnline(bool on);

  // What a terminal shows; an empty display for an address without a terminal.
  const TerminalDisplay& display(int terminal) const;

  // Every command read so far, in order.
  const std::vector<ReadCommand>& commands() const { return commands_; }
  void clearCommands() { commands_.clear(); }

  // Behaviours on demand.
  bool silent = false;              // reads everything, sends nothing
  bool noise = false;               // every reply is replaced by as many noise bytes
  bool garbleAtWrongSpeed = false;  // bytes at a wrong speed are answered with garbage
  int replyDelayMs = 0;             // the fronts hold every reply (not typed keys) back this long
  // The adapter in front of the switcher hears its own transmitter, as two-wire RS-485 converters
  // do: the fronts send every byte the host writes straight back to it, ahead of any answer.
  bool echo = false;
  // Bytes a disturbed bus adds behind every injectEvery-th answer (a status, the banner, a
  // setting), as if they came from the switcher; empty for none.
  Bytes injected;
  int injectEvery = 1;

  // Told of each command read, for a front that shows what happens.
  std::function<void(const ReadCommand&)> onCommand;

 private:
  enum class Parse { complete, needMore, invalid };
  Parse parseFront(std::size_t& length) const;
  Bytes apply(const Bytes& command);
  Bytes statusEvent(int address);
  Bytes keyEvent(int terminal, char key) const;
  Bytes emit(const Bytes& reply);
  Bytes noiseAfterAnswer();
  Bytes noiseBytes(std::size_t count);
  TerminalDisplay* terminalAt(int address);

  int serialSpeedIndex_ = 1;
  int rs485Index_ = 1;
  int escIndex_ = 0;
  Bytes banner_ = kDefaultBanner;
  std::array<bool, kTerminalCount> online_{};
  std::array<TerminalDisplay, kTerminalCount> displays_{};
  std::array<std::deque<char>, kTerminalCount> scripts_{};
  Bytes pending_;
  bool inFill_ = false;
  std::vector<ReadCommand> commands_;
  std::uint32_t noiseState_ = 0x2545F491u;
  long long answers_ = 0;
};

}  // namespace lumtor::sim
