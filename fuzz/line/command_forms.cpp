#include "fuzz/line/command_forms.h"

#include <array>
#include <string_view>

namespace lumtor::fuzzing {
namespace {

constexpr long long kMaxFill = 65535;
constexpr std::size_t kNone = 0;

bool digit(char c) { return c >= '0' && c <= '9'; }

// Two ASCII digits at `at`.
bool address(std::string_view bytes, std::size_t at) {
  return bytes.size() >= at + 2 && digit(bytes[at]) && digit(bytes[at + 1]);
}

// The length of a command of `head` bytes followed by exactly `count` fill bytes at the front of
// `bytes`, kNone when the fill is not all there or runs on.
std::size_t withFill(std::string_view bytes, std::size_t head, std::size_t count) {
  std::size_t end = head + count;
  if (bytes.size() < end || bytes.substr(head, count).find_first_not_of('a') != std::string_view::npos) return kNone;
  return bytes.size() > end && bytes[end] == 'a' ? kNone : end;
}

std::size_t exactly(std::string_view bytes, std::string_view command) {
  return bytes.starts_with(command) ? command.size() : kNone;
}

std::size_t identify(std::string_view b, const FillLengths&) { return exactly(b, "V"); }
std::size_t queryBaud(std::string_view b, const FillLengths&) { return exactly(b, "XYZVF"); }
std::size_t query485(std::string_view b, const FillLengths&) { return exactly(b, "XYZCF"); }
std::size_t queryEsc(std::string_view b, const FillLengths&) { return exactly(b, "XYZSF"); }

// "XYZ", then B0..B3, D0..D1, E0..E1 in that order, each at most once and one at least, "F" ESC ESC.
std::size_t writeSettings(std::string_view b, const FillLengths&) {
  if (!b.starts_with("XYZ")) return kNone;
  constexpr std::array<std::pair<char, char>, 3> kFields{{{'B', '3'}, {'D', '1'}, {'E', '1'}}};
  std::size_t at = 3;
  int present = 0;
  for (auto [letter, highest] : kFields) {
    if (at + 1 < b.size() && b[at] == letter && b[at + 1] >= '0' && b[at + 1] <= highest) {
      at += 2;
      ++present;
    }
  }
  return present > 0 && b.substr(at).starts_with(std::string_view("F\x1B\x1B", 3)) ? at + 3 : kNone;
}

// Terminals 00 to 10.
std::size_t statusPoll(std::string_view b, const FillLengths&) {
  bool polled = b.size() >= 3 && b[0] == 'T' && address(b, 1) && (b[1] == '0' || (b[1] == '1' && b[2] == '0'));
  return polled ? 3 : kNone;
}

std::size_t displayChar(std::string_view b, const FillLengths& fill) {
  return b.size() >= 4 && b[0] == 'D' && address(b, 1) ? withFill(b, 4, fill.display) : kNone;
}

std::size_t clearDisplay(std::string_view b, const FillLengths& fill) {
  if (b.size() < 3 || b[0] != 'L' || !address(b, 1)) return kNone;
  std::size_t length = withFill(b, 3, fill.display);
  return length != kNone ? length : withFill(b, 3, fill.clearRun);
}

std::size_t cursorBack(std::string_view b, const FillLengths& fill) {
  return b.size() >= 4 && b[0] == 'O' && address(b, 1) && b[3] == '\x10' ? withFill(b, 4, fill.display) : kNone;
}

struct Form {
  const char* name;
  // The length of the command of this form at the front of the bytes, kNone when there is none.
  std::size_t (*atFront)(std::string_view, const FillLengths&);
};

constexpr std::array<Form, 9> kForms{{
    {"identify", identify},
    {"serial speed query", queryBaud},
    {"RS-485 speed query", query485},
    {"ESC version query", queryEsc},
    {"settings write", writeSettings},
    {"status poll", statusPoll},
    {"display character", displayChar},
    {"clear display", clearDisplay},
    {"cursor back", cursorBack},
}};

}  // namespace

FillLengths fillsOf(const Bytes& tmText) {
  long long tm = integerOr(tmText, 10);
  FillLengths fill;
  fill.display = tm <= 0 ? 0 : static_cast<std::size_t>(tm > kMaxFill ? kMaxFill : tm);
  auto run = static_cast<unsigned char>(tm + 6);
  fill.clearRun = run == 0 ? 256 : run;
  return fill;
}

std::vector<std::string> commandsIn(const Bytes& bytes, const FillLengths& fill) {
  std::vector<std::string> names;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    std::size_t length = kNone;
    for (const Form& form : kForms) {
      length = form.atFront(rest, fill);
      if (length != kNone) {
        names.push_back(form.name);
        break;
      }
    }
    if (length == kNone) return {};
    rest.remove_prefix(length);
  }
  return names;
}

bool isSwitcherSpeed(int bitsPerSecond) {
  return bitsPerSecond == 115200 || bitsPerSecond == 57600 || bitsPerSecond == 38400 || bitsPerSecond == 230400;
}

}  // namespace lumtor::fuzzing
