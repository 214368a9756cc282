/*
 * Reads port names by plain ASCII tests that no locale can sway, with 0 as the one answer for a
 * name that gives no number.
 */
#include "portable/com_port_name.h"

#include <climits>

namespace lumtor::portable {

namespace {

bool startsWithComIgnoringCase(const std::string& name) {
  if (name.size() < 3) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(name[0]) == 'c' && lower(name[1]) == 'o' && lower(name[2]) == 'm';
}

}  // namespace

int parsePortNumber(const std::string& digits) {
  // Ten digits are as many as INT_MAX has, and long long holds any ten, so the sum cannot overflow
  // before the range test: 2147483648 gets that far and gives 0.
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return 0;
  long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= INT_MAX ? static_cast<int>(value) : 0;
}

int comNumberOf(const std::string& name) {
  if (!startsWithComIgnoringCase(name)) return 0;
  return parsePortNumber(name.substr(3));
}

int comNumberOfName(const std::string& portName) {
  return startsWithComIgnoringCase(portName) ? comNumberOf(portName) : parsePortNumber(portName);
}

}  // namespace lumtor::portable
