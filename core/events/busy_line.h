#pragma once
// Whether a watched line is busy: it had something again soon after the last time it was handled.
// A busy line is left alone for a while so that what streams in is taken in larger pieces; a
// reply after a quiet spell, and a second piece of it, are still taken at once.
#include <cstdint>
#include <optional>

namespace lumtor {

class BusyLine {
 public:
  explicit BusyLine(std::int64_t restMs) : restMs_(restMs) {}
  // The line was handled at `nowMs`; true when it should rest before it is looked at again.
  bool handledAt(std::int64_t nowMs);
  // An answer is due: the next handling counts as the first after a quiet spell.
  void forget() { last_.reset(); }

 private:
  std::int64_t restMs_;
  std::optional<std::int64_t> last_;
};

}  // namespace lumtor
