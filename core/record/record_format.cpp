#include "core/record/record_format.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstring>

#include "core/text/bytes.h"
#include "core/text/hex.h"

namespace lumtor::record {
namespace {

bool isLogChangeWord(std::string_view word) {
  for (LogChange change : {LogChange::Added, LogChange::Set, LogChange::InsertedAtTop, LogChange::LastCharacterRemoved,
                           LogChange::Cleared}) {
    if (word == wordOf(change)) return true;
  }
  return false;
}

// `value` in decimal, zero-padded to `width` digits.
void appendDigits(std::string& out, int value, int width) {
  // Sixteen characters hold any 32-bit int with its sign, so the conversion cannot run out of room
  // and its error is not looked at. The width is a minimum: a longer number is written whole.
  char text[16];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  for (auto shown = end - text; shown < width; ++shown) out += '0';
  out.append(text, end);
}

// Date and time to the millisecond; every line of a record starts with one, so it is built in
// place rather than from pieces, with room for `more` characters after it.
std::string stamp(const CalendarTime& at, char beforeTime, char inTime, std::size_t more = 0) {
  std::string text;
  text.reserve(24 + more);
  appendDigits(text, at.year, 4);
  text += '-';
  appendDigits(text, at.month, 2);
  text += '-';
  appendDigits(text, at.day, 2);
  text += beforeTime;
  appendDigits(text, at.hour, 2);
  text += inTime;
  appendDigits(text, at.minute, 2);
  text += inTime;
  appendDigits(text, at.second, 2);
  text += '.';
  appendDigits(text, at.millisecond, 3);
  return text;
}

// The time and the event's word; `more` is about how much of the line follows them.
std::string startOf(const CalendarTime& at, std::string_view kind, std::size_t more = 16) {
  std::string line = stamp(at, 'T', ':', 1 + kind.size() + more);
  line += ' ';
  line += kind;
  return line;
}

// Gives -1 for anything but a hexadecimal digit; callers test for it before combining two digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Used both to write the text beside the bytes and to check it when reading, so a change here
// makes records already written fail that check.
char shown(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.'; }

// Splits a line from the left without copying; the views stay valid only as long as the line's
// text. What has not been taken remains in `rest` with its own blanks, which is how free text and
// byte rows reach their parsers intact.
struct Words {
  std::string_view rest;
  // The next word, the blanks after it skipped; empty at the end.
  std::string_view next() {
    std::size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return word;
  }
};

// Accepts a whole, non-negative decimal number: "12a" fails because the conversion stops before
// the end, "-3" by its sign, and a value too large for int by the conversion's error.
bool number(std::string_view text, int& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value >= 0;
}

// "2026-12-14T11:42:07.123" as milliseconds since the epoch of its own day count.
bool parseTime(std::string_view text, std::int64_t& ms) {
  // The exact length and the separators are checked first, so the fixed offsets used below are
  // within the text.
  if (text.size() != 23 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != '.') {
    return false;
  }
  int year, month, day, hour, minute, second, milli;
  if (!number(text.substr(0, 4), year) || !number(text.substr(5, 2), month) || !number(text.substr(8, 2), day) ||
      !number(text.substr(11, 2), hour) || !number(text.substr(14, 2), minute) ||
      !number(text.substr(17, 2), second) || !number(text.substr(20, 3), milli)) {
    return false;
  }
  std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                   std::chrono::day(static_cast<unsigned>(day))};
  // A second of 60 is let through for leap seconds; 11:42:60.000 gives the same result as
  // 11:43:00.000.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return false;
  std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  // No time zone is applied, so for local times this can differ from CalendarTime::epochMs by the
  // zone's offset. Example: 1970-01-02T00:00:01.500 is day 1, giving 86400000 + 1000 + 500 =
  // 86401500.
  ms = ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + milli;
  return true;
}

// "56 54 | VT" into its bytes; the rendering after the bar must match them.
bool parseBytes(std::string_view text, Bytes& bytes, std::string& problem) {
  // The first bar is the divider, even when the shown text contains " | " itself, because a valid
  // hexadecimal part has no bar.
  std::size_t bar = text.find(" | ");
  if (bar == std::string_view::npos) {
    problem = "no \" | \" between the bytes and their text";
    return false;
  }
  std::string_view hex = text.substr(0, bar);
  std::string_view rendering = text.substr(bar + 3);
  bytes.clear();
  // Each step covers two digits and the blank after them; the last pair has no blank. In "56 5"
  // the second step finds no low digit and the row is refused.
  for (std::size_t i = 0; i < hex.size(); i += 3) {
    int high = hexValue(hex[i]);
    int low = i + 1 < hex.size() ? hexValue(hex[i + 1]) : -1;
    if (high < 0 || low < 0 || (i + 2 < hex.size() && hex[i + 2] != ' ')) {
      problem = std::string(1, '"').append(hex).append("\" is not a row of hexadecimal bytes");
      return false;
    }
    bytes += static_cast<char>(high * 16 + low);
  }
  if (bytes.empty()) {
    problem = "no bytes";
    return false;
  }
  // The sizes are compared first, which keeps rendering[i] in range in the loop.
  bool same = rendering.size() == bytes.size();
  for (std::size_t i = 0; same && i < bytes.size(); ++i) same = rendering[i] == shown(static_cast<unsigned char>(bytes[i]));
  if (!same) {
    problem = "the text beside the bytes does not match them";
    return false;
  }
  return true;
}

// The reader looks up every kind here, but only bytesLine takes its word from this table. The
// other writers spell theirs out, so a changed word must be changed there too.
constexpr std::array<std::pair<EventKind, std::string_view>, 8> kKindWords{{
    {EventKind::Open, "open"},
    {EventKind::Close, "close"},
    {EventKind::Speed, "speed"},
    {EventKind::Sent, "tx"},
    {EventKind::Received, "rx"},
    {EventKind::Log, "log"},
    {EventKind::State, "state"},
    {EventKind::Grid, "grid"},
}};

std::string_view wordOf(EventKind kind) {
  for (const auto& [k, word] : kKindWords) {
    if (k == kind) return word;
  }
  return {};
}

// One event line after its time; false with `problem` set when it cannot be read.
bool parseEvent(std::string_view text, Event& event, std::string& problem) {
  Words words{text};
  std::string_view kindWord = words.next();
  bool known = false;
  for (const auto& [kind, word] : kKindWords) {
    if (word == kindWord) {
      event.kind = kind;
      known = true;
    }
  }
  if (!known) {
    problem = "unknown event \"" + std::string(kindWord) + "\"";
    return false;
  }
  auto portAndSpeed = [&](bool withSpeed) {
    event.port = std::string(words.next());
    if (event.port.empty()) {
      problem = "no port";
      return false;
    }
    if (withSpeed && !number(words.next(), event.bitsPerSecond)) {
      problem = "no speed";
      return false;
    }
    return true;
  };
  switch (event.kind) {
    case EventKind::Open:
    case EventKind::Speed:
      if (!portAndSpeed(true)) return false;
      if (!words.rest.empty()) problem = "more than a port and a speed";
      return words.rest.empty();
    case EventKind::Close:
      return portAndSpeed(false);
    case EventKind::Sent:
    case EventKind::Received:
      return portAndSpeed(true) && parseBytes(words.rest, event.bytes, problem);
    case EventKind::Log: {
      event.detail = std::string(words.next());
      if (!isLogChangeWord(event.detail)) {
        problem = "a log event is add, set, top, cut or clear, not \"" + event.detail + "\"";
        return false;
      }
      break;
    }
    case EventKind::State:
      event.detail = std::string(words.rest);
      if (event.detail.empty()) {
        problem = "no state";
        return false;
      }
      return true;
    case EventKind::Grid: {
      int row = 0, column = 0;
      if (!number(words.next(), row) || !number(words.next(), column)) {
        problem = "a grid event needs a row and a column";
        return false;
      }
      event.detail = std::to_string(row) + " " + std::to_string(column);
      break;
    }
  }
  if (!unescapeText(words.rest, event.bytes)) {
    problem = "a \\ starts an unknown escape";
    return false;
  }
  return true;
}

}  // namespace

std::string_view wordOf(StateChange change) {
  switch (change) {
    case StateChange::SearchStarted: return "search-started";
    case StateChange::SpeedTried: return "speed-tried";
    case StateChange::Found: return "found";
    case StateChange::Written: return "written";
    case StateChange::ReadBack: return "read-back";
    case StateChange::TestModeStarted: return "test-mode-started";
    case StateChange::TestModeStopped: return "test-mode-stopped";
    case StateChange::QuietFailure: return "quiet-failure";
    case StateChange::SpeedRefused: return "speed-refused";
  }
  return "?";
}

std::string_view wordOf(LogChange change) {
  switch (change) {
    case LogChange::Added: return "add";
    case LogChange::Set: return "set";
    case LogChange::InsertedAtTop: return "top";
    case LogChange::LastCharacterRemoved: return "cut";
    case LogChange::Cleared: return "clear";
  }
  return "?";
}

std::string timeText(const CalendarTime& at) { return stamp(at, 'T', ':'); }

std::string fileName(const CalendarTime& at, std::string_view port) {
  std::string name = stamp(at, '_', '-') + "_";
  // A port name is a COM name or a server's address: nothing of it may reach the folder's
  // structure or be a character that Windows refuses in a file name.
  constexpr std::string_view kRefused = "<>:\"/\\|?*";
  for (char c : port) {
    const bool refused = static_cast<unsigned char>(c) < 0x20 || kRefused.find(c) != std::string_view::npos;
    name += refused ? '_' : c;
  }
  return name + std::string(kFileExtension);
}

bool isRecordFileName(std::string_view name) {
  // "YYYY-MM-DD_HH-MM-SS.mmm_" + port + extension
  constexpr std::string_view kShape = "0000-00-00_00-00-00.000_";
  std::string_view extension = name.ends_with(kFileExtension) ? kFileExtension : kPlainFileExtension;
  // The length must exceed shape and extension together, so at least one character of port name is
  // required, and the loop below stays within the name.
  if (name.size() <= kShape.size() + extension.size() || !name.ends_with(extension)) return false;
  // A '0' in the shape stands for any digit and other characters for themselves. Ranges are not
  // checked, so a month of 99 passes.
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    bool digitWanted = kShape[i] == '0';
    if (digitWanted ? !isDigit(name[i]) : name[i] != kShape[i]) return false;
  }
  return true;
}

// The reader uses only the first word and the version; what follows is for people. Raising
// kVersion makes readers built with a lower one refuse the record.
std::string headerLine(std::string_view port) {
  return std::string(kHeaderWord) + " " + std::to_string(kVersion) + " Lumtor 3.1.0.0 " + std::string(port) + "\n";
}

std::string openLine(const CalendarTime& at, std::string_view port, int bitsPerSecond) {
  return startOf(at, "open ") + std::string(port) + " " + std::to_string(bitsPerSecond) + "\n";
}

std::string closeLine(const CalendarTime& at, std::string_view port) {
  return startOf(at, "close ") + std::string(port) + "\n";
}

std::string speedLine(const CalendarTime& at, std::string_view port, int bitsPerSecond) {
  return startOf(at, "speed ") + std::string(port) + " " + std::to_string(bitsPerSecond) + "\n";
}

// `bytes` should not be empty, since parseBytes refuses a row without any.
std::string bytesLine(const CalendarTime& at, EventKind direction, std::string_view port, int bitsPerSecond,
                      const Bytes& bytes) {
  // The 12 covers two blanks and a speed of up to ten digits; the rest is the four characters per
  // byte and the four fixed ones written below.
  std::string line = startOf(at, wordOf(direction), port.size() + 12 + bytes.size() * 4 + 4);
  line += ' ';
  line += port;
  line += ' ';
  line += std::to_string(bitsPerSecond);
  // A busy line makes this the bulk of the record: written in place, " 4F" per byte, " | ", the
  // byte as shown, the line break.
  std::size_t start = line.size();
  // Per byte, three characters of hexadecimal and one of text, plus three for the bar and one for
  // the line break. Bytes 56 54 need 12: " 56 54 | VT" and the break. The pointers are taken after
  // the resize because it may move the buffer.
  line.resize(start + bytes.size() * 4 + 4);
  char* hex = line.data() + start;
  char* text = hex + bytes.size() * 3 + 3;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    *hex++ = ' ';
    hex = writeHexByte(hex, byte);
    *text++ = shown(byte);
  }
  // After the loop `hex` stands just past the last pair, where the gap for the bar was left.
  std::memcpy(hex, " | ", 3);
  *text = '\n';
  return line;
}

std::string logLine(const CalendarTime& at, LogChange change, const Bytes& text) {
  std::string line = startOf(at, "log ", 8 + text.size());
  line += wordOf(change);
  if (!text.empty()) {
    line += ' ';
    line += escapedText(text);
  }
  line += '\n';
  return line;
}

// `detail` is written without escaping, so it must not contain a line break, which would split the
// event into two lines.
std::string stateLine(const CalendarTime& at, StateChange change, std::string_view detail) {
  std::string line = startOf(at, "state ");
  line += wordOf(change);
  if (!detail.empty()) {
    line += ' ';
    line += detail;
  }
  line += '\n';
  return line;
}

// Row and column must not be negative, or the reader refuses the line. A width of 1 means no
// padding.
std::string gridLine(const CalendarTime& at, int row, int column, const Bytes& text) {
  std::string line = startOf(at, "grid ", 8 + text.size());
  appendDigits(line, row, 1);
  line += ' ';
  appendDigits(line, column, 1);
  if (!text.empty()) {
    line += ' ';
    line += escapedText(text);
  }
  line += '\n';
  return line;
}

std::string escapedText(const Bytes& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    // The cast to unsigned matters here: where char is signed, `c` would be negative for these
    // bytes. They become UTF-8, so the result can outgrow the reserved size.
    if (b >= 0x80) {
      appendCp1252AsUtf8(out, b);
    } else if (b >= 0x20 && b != 0x7F && c != '\\') {
      out += c;
    } else {
      switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
          out += "\\x";
          appendHexByte(out, b);
      }
    }
  }
  return out;
}

// Converts the plain runs between escapes from UTF-8 and adds the escaped bytes directly. A
// backslash never occurs inside a multi-byte UTF-8 character, so no character is split. On failure
// `bytes` holds what was decoded so far.
bool unescapeText(std::string_view text, Bytes& bytes) {
  bytes.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    bytes += utf8ToCp1252(text.substr(start, i - start));
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case '\\': bytes += '\\'; break;
      case 'x': {
        int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
        // Skips both digits. In "A\x01B" the index goes from the 'x' at 2 to 4, and the next run
        // starts at 5 with "B".
        i += 2;
        break;
      }
      default:
        return false;
    }
    start = i + 1;
  }
  bytes += utf8ToCp1252(text.substr(start));
  return true;
}

// Stops at the first line it cannot read and returns its number and problem, together with the
// events read before it.
Reading readRecord(std::string_view content) {
  Reading reading;
  int lineNumber = 0;
  auto fail = [&](std::string problem) {
    reading.failedLine = lineNumber;
    reading.problem = std::move(problem);
    return reading;
  };
  std::size_t at = 0;
  if (content.empty()) {
    lineNumber = 1;
    return fail("the record is empty");
  }
  while (at < content.size()) {
    ++lineNumber;
    std::size_t end = content.find('\n', at);
    // A last line without its line end counts as unfinished, even if its text would parse.
    if (end == std::string_view::npos) return fail("the line is cut short (no line end)");
    std::string_view line = content.substr(at, end - at);
    at = end + 1;
    // A record that went through Windows ends its lines with CR LF; a CR is never part of a line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (lineNumber == 1) {
      Words words{line};
      int version = 0;
      // The two words are taken in this order, the version only after the header word matched.
      // Lower versions are accepted.
      if (words.next() != kHeaderWord || !number(words.next(), version)) return fail("not a Lumtor session record");
      if (version > kVersion) {
        return fail("the record is of version " + std::to_string(version) + ", newer than the " +
                    std::to_string(kVersion) + " read here");
      }
      continue;
    }
    Event event;
    event.line = lineNumber;
    // Needs 23 characters of time, a blank and at least one more; the size test comes first to
    // keep line[23] in range.
    if (line.size() < 25 || line[23] != ' ' || !parseTime(line.substr(0, 23), event.timeMs)) {
      return fail("no time at the start of the line");
    }
    std::string problem;
    if (!parseEvent(line.substr(24), event, problem)) return fail(problem);
    reading.events.push_back(std::move(event));
  }
  return reading;
}

std::string refusalOf(const std::string& path, const Reading& reading, const std::string& consequence) {
  return path + ", line " + std::to_string(reading.failedLine) + ": " + reading.problem + "; " + consequence;
}

}  // namespace lumtor::record
