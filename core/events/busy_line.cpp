#include "core/events/busy_line.h"

namespace lumtor {

bool BusyLine::handledAt(std::int64_t nowMs) {
  // Twice the rest: a line that streams on is handled again right after each rest, plus the
  // time its handler took.
  bool busy = last_ && nowMs - *last_ <= 2 * restMs_;
  last_ = nowMs;
  return busy;
}

}  // namespace lumtor
