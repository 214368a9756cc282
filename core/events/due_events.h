#pragma once
// What a real-time event loop has due: running timers and posted events, in deadline order (the
// earlier posted first at the same time), for the loops that wait on the system themselves.
#include <cstdint>
#include <functional>
#include <map>

namespace lumtor {

class Timer;

class DueEvents {
 public:
  // A fresh count for the timer, cancelling any count in progress.
  void startTimer(Timer& timer, std::int64_t dueMs);
  void stopTimer(Timer& timer);
  void post(std::int64_t dueMs, std::function<void()> event);
  // The earliest deadline, -1 when nothing is due.
  std::int64_t nextDueTime() const;
  // Runs what is due at `nowMs`: only what was due when the pass began, so that an event that
  // posts itself again waits for the next. False when nothing was due.
  bool runDue(std::int64_t nowMs);

 private:
  struct Due {
    std::int64_t time;
    std::uint64_t sequence;
    bool operator<(const Due& other) const {
      return time != other.time ? time < other.time : sequence < other.sequence;
    }
  };
  struct Pending {
    Timer* timer;  // null for a posted event
    std::function<void()> event;
  };

  std::uint64_t sequence_ = 0;
  std::map<Due, Pending> due_;
  std::map<const Timer*, Due> timers_;
};

}  // namespace lumtor
