/*
 * Keeps the writes whose echo is still awaited in a queue and takes their bytes out of what is
 * received, matching byte by byte against the front write.
 */
#include "core/serial/adapter_echo.h"

#include <algorithm>

namespace lumtor {
namespace {

constexpr std::int64_t kBitsPerByte = 10;  // start bit, eight data bits, stop bit

std::int64_t wireMs(std::size_t bytes, int bitsPerSecond) {
  const std::int64_t bits = static_cast<std::int64_t>(bytes) * kBitsPerByte * 1000;
  return bitsPerSecond > 0 ? (bits + bitsPerSecond - 1) / bitsPerSecond : 0;
}

}  // namespace

// At 9600, 4 bytes take 40000 / 9600, rounded up to 5 ms: sent at 1000 and again at 1002, they
// leave the wire at 1005 and 1010, so their echoes count until 1105 and 1110.
void AdapterEcho::sent(const Bytes& bytes, std::int64_t nowMs, int bitsPerSecond) {
  if (bytes.empty()) return;
  wireFreeAtMs_ = std::max(wireFreeAtMs_, nowMs) + wireMs(bytes.size(), bitsPerSecond);
  awaited_.push_back({bytes, 0, wireFreeAtMs_ + kMarginMs});
}

bool AdapterEcho::strip(Bytes& chunk, std::int64_t nowMs) {
  while (!awaited_.empty() && awaited_.front().echoByMs < nowMs) awaited_.pop_front();
  if (awaited_.empty()) return false;
  Bytes kept;
  std::size_t stripped = 0;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (awaited_.empty()) {
      kept.append(chunk, i, Bytes::npos);
      break;
    }
    Sent& front = awaited_.front();
    if (chunk[i] == front.bytes[front.echoed]) {
      ++stripped;
      if (++front.echoed == front.bytes.size()) {
        lineEchoes_ = true;
        awaited_.pop_front();
      }
      continue;
    }
    kept += chunk[i];
    // Clearing drops every queued write, so the next pass keeps the chunk's remainder whole.
    if (!lineEchoes_ && front.echoed == 0) awaited_.clear();
  }
  chunk = std::move(kept);
  return stripped > 0;
}

void AdapterEcho::forget() {
  awaited_.clear();
  lineEchoes_ = false;
  wireFreeAtMs_ = 0;
}

}  // namespace lumtor
