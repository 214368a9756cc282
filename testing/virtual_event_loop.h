#pragma once
// An event loop on virtual time: advancing it fires every due timer and posted event in deadline
// order (ties in the order they were scheduled), including timers enabled by a handler.
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "core/platform/event_loop.h"

namespace lumtor::doubles {

class VirtualEventLoop : public EventLoop {
 public:
  VirtualEventLoop();

  void startTimer(Timer& timer, int intervalMs) override;
  void stopTimer(Timer& timer) override;
  std::int64_t nowMs() override { return now_; }
  TimeOfDay timeOfDay() override;
  void watchReadable(int fd, std::function<void()> onReadable) override;
  void unwatch(int fd) override;

  // Runs `event` once, `delayMs` from now, from the loop.
  void post(std::int64_t delayMs, std::function<void()> event);
  // Runs everything due up to now + ms, then leaves the clock there.
  void advance(std::int64_t ms);
  void advanceTo(std::int64_t timeMs);
  // Runs events one at a time until `done` holds or `limitMs` of virtual time have passed;
  // returns whether `done` held.
  bool runUntil(const std::function<bool()>& done, std::int64_t limitMs);
  // Time at which the timer will next tick, or -1 when it is stopped.
  std::int64_t deadlineOf(const Timer& timer) const;
  // Time at which a timer of this name will next tick, or -1 when none is running: what the
  // program has asked of the loop, whoever owns the timer.
  std::int64_t nextTickOf(const std::string& timerName) const;
  // Each tick fired so far: (time, timer name).
  struct Tick {
    std::int64_t timeMs;
    std::string timer;
  };
  const std::vector<Tick>& ticks() const { return ticks_; }
  // Lets go of the ticks fired so far, for a run of many virtual hours.
  void forgetTicks() { ticks_.clear(); }

  // The time of day at virtual time 0.
  void setStartOfDay(TimeOfDay start) { startOfDay_ = start; }

 private:
  struct Entry {
    std::int64_t time;
    std::uint64_t sequence;
    Timer* timer;            // null for a posted event
    std::uint64_t generation;
    std::function<void()> event;
    bool operator>(const Entry& other) const {
      return time != other.time ? time > other.time : sequence > other.sequence;
    }
  };
  bool runNextDueBy(std::int64_t limit);

  std::int64_t now_ = 0;
  std::uint64_t sequence_ = 0;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
  std::map<const Timer*, std::uint64_t> generations_;
  std::map<const Timer*, std::int64_t> deadlines_;
  std::vector<Tick> ticks_;
  TimeOfDay startOfDay_{10, 0, 0, 0};
};

}  // namespace lumtor::doubles
