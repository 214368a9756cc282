#pragma once
// A real-time event loop on poll(): timers, posted events and watched file descriptors, for tests
// that drive real devices (pseudo-terminals) without a window toolkit.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/events/due_events.h"
#include "core/platform/event_loop.h"

namespace lumtor::doubles {

class PollEventLoop : public EventLoop {
 public:
  void startTimer(Timer& timer, int intervalMs) override;
  void stopTimer(Timer& timer) override;
  // One pass without waiting: due timers, due posted events, descriptors that are ready.
  std::int64_t nowMs() override;
  TimeOfDay timeOfDay() override;
  void watchReadable(int fd, std::function<void()> onReadable) override;
  void unwatch(int fd) override;

  // Runs `event` once, `delayMs` from now, from the loop.
  void post(std::int64_t delayMs, std::function<void()> event);
  // Handles events as they come for `ms` of real time.
  void runFor(std::int64_t ms);
  // Handles events until `done` holds or `timeoutMs` have passed; returns whether `done` held.
  bool runUntil(const std::function<bool()>& done, std::int64_t timeoutMs);

  bool isWatching(int fd) const { return watches_.count(fd) != 0; }
  std::size_t watchedCount() const { return watches_.size(); }
  // How many times watched descriptors were handed to their callbacks.
  std::uint64_t readableCalls() const { return readableCalls_; }

 private:
  struct Watch {
    std::uint64_t id;
    std::shared_ptr<std::function<void()>> onReadable;
    bool running = false;  // its callback is on the stack: a nested pump must not run it again
  };
  // Waits up to `waitMs` (capped by the next due event) for a descriptor, then handles what is due.
  void runOnce(std::int64_t waitMs);
  void runReadyDescriptors(int waitMs);

  std::uint64_t sequence_ = 0;
  DueEvents due_;
  std::map<int, Watch> watches_;
  std::uint64_t readableCalls_ = 0;
};

}  // namespace lumtor::doubles
