/*
 * Keeps running timers and posted events in one map, ordered by deadline and then by sequence
 * number. timers_ leads from a timer to its key in that map, which is how a count can be
 * cancelled. The two maps must change together, and a timer has at most one entry.
 */
#include "core/events/due_events.h"

#include <utility>
#include <vector>

#include "core/events/timer.h"

namespace lumtor {

void DueEvents::startTimer(Timer& timer, std::int64_t dueMs) {
  stopTimer(timer);
  Due key{dueMs, sequence_++};
  due_[key] = Pending{&timer, {}};
  timers_[&timer] = key;
}

void DueEvents::stopTimer(Timer& timer) {
  auto found = timers_.find(&timer);
  if (found == timers_.end()) return;
  due_.erase(found->second);
  timers_.erase(found);
}

void DueEvents::post(std::int64_t dueMs, std::function<void()> event) {
  due_[Due{dueMs, sequence_++}] = Pending{nullptr, std::move(event)};
}

std::int64_t DueEvents::nextDueTime() const { return due_.empty() ? -1 : due_.begin()->first.time; }

bool DueEvents::runDue(std::int64_t nowMs) {
  std::vector<Due> keys;
  for (const auto& [key, pending] : due_) {
    if (key.time > nowMs) break;
    keys.push_back(key);
  }
  for (const Due& key : keys) {
    auto found = due_.find(key);
    if (found == due_.end()) continue;  // stopped by an earlier handler
    // Taken out of the maps before it runs, so that a handler can start its own timer again
    // without the new count being erased afterwards.
    Pending pending = std::move(found->second);
    due_.erase(found);
    if (pending.timer) {
      timers_.erase(pending.timer);
      pending.timer->fire();
    } else {
      pending.event();
    }
  }
  return !keys.empty();
}

}  // namespace lumtor
