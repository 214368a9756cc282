#pragma once
// A line flooded with terminal events at 230400 bit/s (23040 bytes per second), in the 50 ms
// slices test mode reads it in: mostly keys (letters, enter, backspace), some statuses.
#include <cstddef>

#include "core/text/bytes.h"

namespace lumtor::bench {

inline constexpr int kFloodBytesPerSecond = 23040;
inline constexpr int kFloodTickMs = 50;
inline constexpr int kFloodBytesPerTick = kFloodBytesPerSecond * kFloodTickMs / 1000;  // 1152

// One tick's worth of whole events.
inline Bytes floodTraffic(int tick) {
  static const char kKeys[] = "abcdefghijklmnopqrstuvwxyz0123456789\x0d\x08";
  Bytes traffic;
  int i = tick * 7;
  while (traffic.size() + 4 <= static_cast<std::size_t>(kFloodBytesPerTick)) {
    int terminal = i % 11;
    if (i % 10 == 0) {
      traffic += '\x1b';
      traffic += zeroPadded(terminal, 2);
      traffic += i % 20 == 0 ? '\x00' : '\x01';
    } else {
      traffic += zeroPadded(terminal, 2) + kKeys[i % (sizeof kKeys - 1)];
    }
    ++i;
  }
  return traffic;
}

}  // namespace lumtor::bench
