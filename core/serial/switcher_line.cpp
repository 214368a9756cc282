#include "core/serial/switcher_line.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate) { port.setBaudRate(rate); }

void SetCustomBaud(ComPort& port, int bitsPerSecond) {
  port.setCustomBaudRate(bitsPerSecond);
  port.setBaudRate(BaudRate::brCustom);
}

void SwitcherLine::keep(const Bytes& chunk) {
  constexpr std::size_t kKeptWhileUnread = 4096;
  if ((everyByteWanted && everyByteWanted()) || received_.size() + chunk.size() <= kKeptWhileUnread) {
    received_ += chunk;
  } else if (received_.size() < kKeptWhileUnread) {
    received_.append(chunk, 0, kKeptWhileUnread - received_.size());
  }
}

}  // namespace lumtor
