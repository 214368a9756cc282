/*
 * Keeps a clock that moves only when a caller runs the loop, and one priority queue for timer
 * ticks and posted events. advanceTo() and runUntil() both go through runNextDueBy(), which takes
 * the earliest entry, moves the clock to its time and runs its handler. Entries of stopped or
 * restarted timers stay queued until their turn, when an outdated generation gets them skipped.
 */
#include "testing/virtual_event_loop.h"

#include <stdexcept>

#include "core/events/timer.h"

namespace lumtor::doubles {

VirtualEventLoop::VirtualEventLoop() = default;

void VirtualEventLoop::startTimer(Timer& timer, int intervalMs) {
  // Restarting outdates the earlier entry: started at 0 for 100 ms and again at 40, the timer
  // skips 100 and fires at 140.
  std::uint64_t generation = ++generations_[&timer];
  deadlines_[&timer] = now_ + intervalMs;
  queue_.push(Entry{now_ + intervalMs, sequence_++, &timer, generation, {}});
}

void VirtualEventLoop::stopTimer(Timer& timer) {
  ++generations_[&timer];
  deadlines_.erase(&timer);
}

void VirtualEventLoop::post(std::int64_t delayMs, std::function<void()> event) {
  queue_.push(Entry{now_ + delayMs, sequence_++, nullptr, 0, std::move(event)});
}

bool VirtualEventLoop::runNextDueBy(std::int64_t limit) {
  while (!queue_.empty() && queue_.top().time <= limit) {
    Entry entry = queue_.top();
    queue_.pop();
    if (entry.timer && generations_[entry.timer] != entry.generation) continue;  // stale count
    if (entry.time > now_) now_ = entry.time;
    if (entry.timer) {
      // Erased before fire(), so a handler that restarts its timer keeps the new deadline. Each
      // start gives one tick.
      deadlines_.erase(entry.timer);
      ticks_.push_back({now_, entry.timer->name()});
      entry.timer->fire();
    } else {
      entry.event();
    }
    return true;
  }
  return false;
}



void VirtualEventLoop::advance(std::int64_t ms) { advanceTo(now_ + ms); }

void VirtualEventLoop::advanceTo(std::int64_t timeMs) {
  while (runNextDueBy(timeMs)) {
  }
  // A handler may itself have advanced the clock past timeMs; it isn't turned back.
  if (timeMs > now_) now_ = timeMs;
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done, std::int64_t limitMs) {
  std::int64_t limit = now_ + limitMs;
  while (!done()) {
    if (!runNextDueBy(limit)) {
      now_ = limit;
      // Asked again because reaching the limit can itself make the condition true.
      return done();
    }
  }
  return true;
}

std::int64_t VirtualEventLoop::deadlineOf(const Timer& timer) const {
  auto found = deadlines_.find(&timer);
  return found == deadlines_.end() ? -1 : found->second;
}

std::int64_t VirtualEventLoop::nextTickOf(const std::string& timerName) const {
  std::int64_t next = -1;
  for (const auto& [timer, deadline] : deadlines_) {
    if (timer->name() == timerName && (next < 0 || deadline < next)) next = deadline;
  }
  return next;
}

TimeOfDay VirtualEventLoop::timeOfDay() {
  std::int64_t ms = ((startOfDay_.hour * 60LL + startOfDay_.minute) * 60 + startOfDay_.second) * 1000 +
                    startOfDay_.millisecond + now_;
  // Wraps at midnight: a start of 23:59:59.500 plus 1000 ms gives 00:00:00.500.
  ms %= 24LL * 3600 * 1000;
  return TimeOfDay{static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                   static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

void VirtualEventLoop::watchReadable(int, std::function<void()>) {
  throw std::logic_error("virtual time cannot watch a real file descriptor");
}

void VirtualEventLoop::unwatch(int) {}

}  // namespace lumtor::doubles
