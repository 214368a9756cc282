/*
 * Keeps a queue of sent byte strings, each with a deadline, and cuts from received chunks the
 * leading bytes that repeat them.
 */
#include "core/serial/adapter_echo.h"

#include <algorithm>

namespace lumtor {
namespace {

constexpr std::int64_t kBitsPerByte = 10;  // start bit, eight data bits, stop bit

std::int64_t wireMs(std::size_t bytes, int bitsPerSecond) {
  // Rounded up to a whole millisecond: 4 bytes at 9600 bit/s are 40 bits, 4.17 ms, so 5.
  const std::int64_t bits = static_cast<std::int64_t>(bytes) * kBitsPerByte * 1000;
  return bitsPerSecond > 0 ? (bits + bitsPerSecond - 1) / bitsPerSecond : 0;
}

}  // namespace

void AdapterEcho::sent(const Bytes& bytes, std::int64_t nowMs, int bitsPerSecond) {
  if (bytes.empty()) return;
  wireFreeAtMs_ = std::max(wireFreeAtMs_, nowMs) + wireMs(bytes.size(), bitsPerSecond);
  // Deadlines never decrease along the queue, so strip needs to test only the front for expiry.
  awaited_.push_back({bytes, 0, wireFreeAtMs_ + kMarginMs});
}

bool AdapterEcho::strip(Bytes& chunk, std::int64_t nowMs) {
  while (!awaited_.empty() && awaited_.front().echoByMs < nowMs) awaited_.pop_front();
  std::size_t matched = 0;
  while (matched < chunk.size() && !awaited_.empty()) {
    Sent& front = awaited_.front();
    // echoed carries over between calls, so an echo may arrive split over several chunks.
    if (chunk[matched] != front.bytes[front.echoed]) {
      awaited_.clear();
      break;
    }
    ++matched;
    if (++front.echoed == front.bytes.size()) awaited_.pop_front();
  }
  chunk.erase(0, matched);
  return matched > 0;
}

void AdapterEcho::forget() {
  awaited_.clear();
  wireFreeAtMs_ = 0;
}

}  // namespace lumtor
