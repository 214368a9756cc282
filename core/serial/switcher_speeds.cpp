/*
 * Maps a port rate, a list index or a switcher code onto the one speed table, falling back to the
 * custom speed where a lookup finds nothing, and applies a table entry to the port.
 */
#include "core/serial/switcher_speeds.h"

#include "core/serial/switcher_line.h"

namespace lumtor {

namespace {
// Holds only while the brCustom entry stays last in the table.
constexpr std::size_t kCustomSpeed = kSwitcherSpeeds.size() - 1;
}

std::size_t speedIndexOf(BaudRate rate) {
  for (std::size_t i = 0; i < kSwitcherSpeeds.size(); ++i) {
    if (kSwitcherSpeeds[i].rate == rate) return i;
  }
  return kCustomSpeed;
}

const SwitcherSpeed& speedAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSwitcherSpeeds.size()) return kSwitcherSpeeds[kCustomSpeed];
  return kSwitcherSpeeds[static_cast<std::size_t>(index)];
}

void setPortSpeed(ComPort& port, const SwitcherSpeed& speed) {
  if (speed.rate == BaudRate::brCustom) {
    SetCustomBaud(port, speed.bitsPerSecond);
  } else {
    SetStandardBaud(port, speed.rate);
  }
}

std::vector<Bytes> speedItemsInTableOrder() {
  std::vector<Bytes> items;
  for (const SwitcherSpeed& speed : kSwitcherSpeeds) items.emplace_back(speed.itemText);
  return items;
}

std::vector<Bytes> speedItemsBySwitcherCode() {
  std::vector<Bytes> items(kSwitcherSpeeds.size());
  // The codes must be 0 to 3, each used once, because they index the list unchecked. The result
  // reads 57600, 115200, 38400, 230400.
  for (const SwitcherSpeed& speed : kSwitcherSpeeds) items[static_cast<std::size_t>(speed.switcherCode)] = speed.itemText;
  return items;
}

}  // namespace lumtor
