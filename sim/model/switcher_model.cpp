/*
 * Models the device as a byte stream parser in front of a small set of settings and terminals.
 * receive gathers bytes in pending_, parseFront decides whether a whole command stands at the
 * front, and apply changes the state and gives the answer, which emit passes on, mutes or replaces
 * by noise. Partial commands and the fill state outlast a call, so arrivals may be split anywhere
 * until resetLine forgets them. The speed in force is derived from the stored index, so a settings
 * write takes effect in the middle of a receive.
 */
#include "sim/model/switcher_model.h"

namespace lumtor::sim {

namespace {

constexpr std::array<int, kSerialSpeedCount> kSerialSpeeds{57600, 115200, 38400, 230400};


// Both characters must already be known to be digits, which parseFront ensures. The result can be
// as high as 99, so the range check is left to online.
int twoDigits(const Bytes& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

Bytes address(int terminal) {
  Bytes text(2, '0');
  text[0] = static_cast<char>('0' + terminal / 10 % 10);
  text[1] = static_cast<char>('0' + terminal % 10);
  return text;
}

// How much of `text` from `at` matches `expected`: -1 on a mismatch, else the bytes matched.
int matchPrefix(const Bytes& text, std::size_t at, std::string_view expected) {
  // A count below expected.size() means the text ended too early: "XY" against "XYZ" gives 2,
  // while "XA" gives -1.
  std::size_t n = 0;
  for (; n < expected.size() && at + n < text.size(); ++n) {
    if (text[at + n] != expected[n]) return -1;
  }
  return static_cast<int>(n);
}

}  // namespace

int serialSpeedOfIndex(int index) {
  return index >= 0 && index < kSerialSpeedCount ? kSerialSpeeds[static_cast<std::size_t>(index)] : 0;
}

int indexOfSerialSpeed(int bitsPerSecond) {
  for (int i = 0; i < kSerialSpeedCount; ++i) {
    if (kSerialSpeeds[static_cast<std::size_t>(i)] == bitsPerSecond) return i;
  }
  return -1;
}

SwitcherModel::SwitcherModel() = default;

void SwitcherModel::setSerialSpeedIndex(int index) {
  // An unknown index leaves the old one in place, so bitsPerSecond has a table entry to return.
  if (index >= 0 && index < kSerialSpeedCount) serialSpeedIndex_ = index;
}

void SwitcherModel::setRs485Index(int index) {
  if (index >= 0 && index < kRs485Count) rs485Index_ = index;
}

void SwitcherModel::setEscIndex(int index) {
  if (index >= 0 && index < kEscCount) escIndex_ = index;
}

// The range check that terminalAt, statusEvent and typeKeys rely on before they index the arrays
// by terminal.
bool SwitcherModel::online(int terminal) const {
  return terminal >= 0 && terminal < kTerminalCount && online_[static_cast<std::size_t>(terminal)];
}

void SwitcherModel::setOnline(int terminal, bool on) {
  if (terminal >= 0 && terminal < kTerminalCount) online_[static_cast<std::size_t>(terminal)] = on;
}

void SwitcherModel::setAllOnline(bool on) { online_.fill(on); }

const TerminalDisplay& SwitcherModel::display(int terminal) const {
  static const TerminalDisplay none;
  if (terminal < 0 || terminal >= kTerminalCount) return none;
  return displays_[static_cast<std::size_t>(terminal)];
}

TerminalDisplay* SwitcherModel::terminalAt(int address) {
  if (!online(address)) return nullptr;
  return &displays_[static_cast<std::size_t>(address)];
}

void SwitcherModel::scriptKeys(int terminal, const Bytes& keys) {
  if (terminal < 0 || terminal >= kTerminalCount) return;
  auto& script = scripts_[static_cast<std::size_t>(terminal)];
  // Keys are queued for an off-line terminal too; statusEvent takes them out only once it is on
  // line.
  script.insert(script.end(), keys.begin(), keys.end());
}

std::size_t SwitcherModel::scriptedKeysLeft(int terminal) const {
  if (terminal < 0 || terminal >= kTerminalCount) return 0;
  return scripts_[static_cast<std::size_t>(terminal)].size();
}

Bytes SwitcherModel::keyEvent(int terminal, char key) const { return address(terminal) + key; }

Bytes SwitcherModel::typeKeys(int terminal, const Bytes& keys) {
  if (!online(terminal)) return {};
  Bytes events;
  for (char key : keys) events += keyEvent(terminal, key);
  return emit(events);
}

Bytes SwitcherModel::noiseBytes(std::size_t count) {
  Bytes out;
  for (std::size_t i = 0; i < count; ++i) {
    // xorshift32: deterministic, so a run with noise can be repeated.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    out += static_cast<char>(noiseState_ & 0xFF);
  }
  return out;
}

Bytes SwitcherModel::emit(const Bytes& reply) {
  if (silent || reply.empty()) return {};
  if (noise) return noiseBytes(reply.size());
  return reply;
}

Bytes SwitcherModel::noiseAfterAnswer() {
  // Also keeps a zero injectEvery away from the remainder below. Answers are counted only while
  // there is something to inject: with injectEvery 3, the 3rd, 6th and 9th get the extra bytes.
  if (injected.empty() || injectEvery < 1) return {};
  return ++answers_ % injectEvery == 0 ? injected : Bytes{};
}

Bytes SwitcherModel::hostReads(const Bytes& sent, int hostBitsPerSecond) {
  if (sent.empty() || hostBitsPerSecond == bitsPerSecond()) return sent;
  return garbleAtWrongSpeed ? noiseBytes(sent.size()) : Bytes{};
}

void SwitcherModel::resetLine() {
  pending_.clear();
  // Otherwise an 'a' arriving after the reset would be counted as fill of a command from before
  // it.
  inFill_ = false;
}

Bytes SwitcherModel::receive(const Bytes& bytes, int hostBitsPerSecond) {
  if (hostBitsPerSecond != bitsPerSecond()) {
    // Framing errors: nothing of this, nor of the command it interrupts, can be read.
    resetLine();
    return silent || !garbleAtWrongSpeed ? Bytes{} : noiseBytes(bytes.size());
  }
  pending_ += bytes;
  Bytes reply;
  while (!pending_.empty()) {
    if (inFill_) {
      if (pending_[0] == 'a') {
        // The list may have been cleared between two arrivals of the same fill; the bytes are then
        // dropped uncounted.
        if (!commands_.empty()) ++commands_.back().fill;
        pending_.erase(0, 1);
        continue;
      }
      inFill_ = false;
    }
    std::size_t length = 0;
    Parse parsed = parseFront(length);
    // The unfinished command stays in pending_ for the next arrival.
    if (parsed == Parse::needMore) break;
    if (parsed == Parse::invalid) {
      // Dropping a single byte finds the next command again: in "T0V" the 'T' and the '0' go, and
      // the 'V' is still answered.
      pending_.erase(0, 1);
      continue;
    }
    Bytes command = pending_.substr(0, length);
    pending_.erase(0, length);
    commands_.push_back({command, 0});
    char kind = command[0];
    inFill_ = kind == 'D' || kind == 'L' || kind == 'O';
    Bytes answer = apply(command);
    if (!answer.empty()) answer += noiseAfterAnswer();
    reply += answer;
    // Called after the command has taken effect but before its fill is read, so the callback sees
    // a fill of 0.
    if (onCommand) onCommand(commands_.back());
    if (bitsPerSecond() != hostBitsPerSecond) {
      // A write moved the switcher to another speed: the rest came at the old one.
      if (garbleAtWrongSpeed) reply += noiseBytes(pending_.size());
      resetLine();
      break;
    }
  }
  return emit(reply);
}

// Judges only the command at the front of pending_, which must not be empty, and removes nothing.
// `length` is set only for a complete command. Digits are checked before the size, so a wrong byte
// is rejected at once instead of waiting for the rest.
SwitcherModel::Parse SwitcherModel::parseFront(std::size_t& length) const {
  const Bytes& p = pending_;
  auto need = [&](std::size_t n) { return p.size() < n; };
  auto digitsAt = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count && i < p.size(); ++i) {
      if (!isDigit(p[i])) return false;
    }
    return true;
  };
  switch (p[0]) {
    case 'V':
      length = 1;
      return Parse::complete;
    case 'T':
    case 'L':
      if (!digitsAt(1, 2)) return Parse::invalid;
      if (need(3)) return Parse::needMore;
      length = 3;
      return Parse::complete;
    case 'D':
      if (!digitsAt(1, 2)) return Parse::invalid;
      if (need(4)) return Parse::needMore;
      length = 4;
      return Parse::complete;
    case 'O':
      if (!digitsAt(1, 2)) return Parse::invalid;
      if (p.size() > 3 && p[3] != '\x10') return Parse::invalid;
      if (need(4)) return Parse::needMore;
      length = 4;
      return Parse::complete;
    case 'X': {
      int matched = matchPrefix(p, 0, "XYZ");
      if (matched < 0) return Parse::invalid;
      if (matched < 3) return Parse::needMore;
      if (need(4)) return Parse::needMore;
      char what = p[3];
      if (what == 'V' || what == 'C' || what == 'S') {
        if (need(5)) return Parse::needMore;
        if (p[4] != 'F') return Parse::invalid;
        length = 5;
        return Parse::complete;
      }
      // Fields B, D, E, each at most once and in this order, then "F", ESC, ESC.
      std::size_t i = 3;
      std::string_view order = "BDE";
      std::size_t nextField = 0;
      while (true) {
        if (i >= p.size()) return Parse::needMore;
        char c = p[i];
        // Searching from nextField enforces the order: after a 'D' only 'E' can be found, so a
        // second 'D' or a late 'B' falls through to the 'F' check and is invalid.
        std::size_t field = order.find(c, nextField);
        if (field != std::string_view::npos) {
          nextField = field + 1;
          ++i;
          std::size_t digits = 0;
          while (i < p.size() && isDigit(p[i])) {
            ++i;
            // At most three digits, which keeps the value apply computes at 999 or below.
            if (++digits > 3) return Parse::invalid;
          }
          // Digits at the end of the bytes may be followed by more, so the field is not judged
          // yet.
          if (i >= p.size()) return Parse::needMore;
          if (digits == 0) return Parse::invalid;
          continue;
        }
        if (c != 'F') return Parse::invalid;
        int tail = matchPrefix(p, i, "F\x1B\x1B");
        if (tail < 0) return Parse::invalid;
        if (tail < 3) return Parse::needMore;
        length = i + 3;
        return Parse::complete;
      }
    }
    default:
      return Parse::invalid;
  }
}

// Any two-digit address gets an answer: one without a terminal, such as 42, is reported as off
// line. The waiting script key is taken only when on line, and keeps its address even in the ESC
// 2.0 format, where the status itself has none.
Bytes SwitcherModel::statusEvent(int terminal) {
  bool on = online(terminal);
  Bytes event;
  if (esc20()) {
    event = Bytes{kEsc} + (on ? '1' : '0');
  } else {
    event = Bytes{kEsc} + address(terminal) + (on ? '\x01' : '\x00');
  }
  if (on) {
    auto& script = scripts_[static_cast<std::size_t>(terminal)];
    if (!script.empty()) {
      event += keyEvent(terminal, script.front());
      script.pop_front();
    }
  }
  return event;
}

Bytes SwitcherModel::apply(const Bytes& command) {
  switch (command[0]) {
    case 'V':
      return banner_;
    case 'T':
      return statusEvent(twoDigits(command, 1));
    case 'D':
      if (TerminalDisplay* d = terminalAt(twoDigits(command, 1))) {
        // The cursor never passes the end of the text, so appending writes exactly at the cursor.
        // With "AB" and the cursor at 1, an 'X' gives "AX" and cursor 2.
        if (d->cursor < d->text.size()) {
          d->text[d->cursor] = command[3];
        } else {
          d->text += command[3];
        }
        ++d->cursor;
      }
      return {};
    case 'L':
      if (TerminalDisplay* d = terminalAt(twoDigits(command, 1))) *d = TerminalDisplay{};
      return {};
    case 'O':
      if (TerminalDisplay* d = terminalAt(twoDigits(command, 1))) {
        if (d->cursor > 0) --d->cursor;
      }
      return {};
    default:
      break;
  }
  // "XYZ" commands.
  switch (command[3]) {
    case 'V':
      return Bytes(1, static_cast<char>('0' + serialSpeedIndex_));
    case 'C':
      return Bytes(1, static_cast<char>('0' + rs485Index_));
    case 'S':
      return Bytes(1, static_cast<char>('0' + escIndex_));
    default:
      break;
  }
  // A write: each field that holds an index the switcher knows is stored; others are ignored.
  std::size_t i = 3;
  // parseFront has made sure of the closing 'F', so the loop needs no bounds check. Fields are
  // stored one by one: "B9D0" leaves the serial speed alone and still sets the RS-485 index to 0.
  while (command[i] != 'F') {
    char field = command[i++];
    int value = 0;
    while (isDigit(command[i])) value = value * 10 + (command[i++] - '0');
    if (field == 'B') setSerialSpeedIndex(value);
    if (field == 'D') setRs485Index(value);
    if (field == 'E') setEscIndex(value);
  }
  return {};
}

}  // namespace lumtor::sim
