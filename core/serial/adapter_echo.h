#pragma once
// The adapter's echo: a two-wire RS-485 converter hears its own transmitter, so every byte the
// program sends comes back to it, ahead of any answer. Received bytes that repeat what was sent,
// in order, within the time the line takes to carry them out and back, are that echo.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/text/bytes.h"

namespace lumtor {

class AdapterEcho {
 public:
  // What a USB adapter may hold received bytes back (its latency timer, 16 ms by default) and how
  // late the loop may look at the line, with room to spare: an echo later than the bytes' time on
  // the wire plus this is something else.
  static constexpr std::int64_t kMarginMs = 100;

  // Bytes the program has just written at `bitsPerSecond`.
  void sent(const Bytes& bytes, std::int64_t nowMs, int bitsPerSecond);
  // Removes from `chunk` the echo of what was sent; true when it removed any. Before a line has
  // echoed anything, a received byte that differs from the next one sent ends the wait: what was
  // sent is not coming back. Once it has echoed (this write's first bytes, or an earlier whole write),
  // such a byte is noise on the line: it stays for the readers, and the rest of the echo is still
  // awaited until its time is up, so no byte of it is read as an answer.
  bool strip(Bytes& chunk, std::int64_t nowMs);
  void forget();

 private:
  struct Sent {
    Bytes bytes;
    std::size_t echoed = 0;
    std::int64_t echoByMs = 0;
  };
  std::deque<Sent> awaited_;
  bool lineEchoes_ = false;  // a whole write has come back since the port opened
  // When the last byte sent is through the wire: writes queue one behind the other.
  std::int64_t wireFreeAtMs_ = 0;
};

}  // namespace lumtor
