#pragma once
// The message loop as the program needs it: timers, the clock and the watch of a file descriptor
// whose events must be handled on the user-interface thread.
#include <cstdint>
#include <functional>

namespace lumtor {

class Timer;

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Starts a fresh count of `intervalMs` for the timer (cancelling any count in progress);
  // when it runs out the loop calls timer.fire(). The tick's handler reaches the error report
  // through the dispatcher by its wiring, not through the loop.
  virtual void startTimer(Timer& timer, int intervalMs) = 0;
  virtual void stopTimer(Timer& timer) = 0;
  // The timer is going away: a loop that keeps what a stopped timer needs for its next start
  // lets go of it here.
  virtual void forgetTimer(Timer& timer) { stopTimer(timer); }
  // Monotonic milliseconds, for waits.
  virtual std::int64_t nowMs() = 0;
  // Wall-clock time of day, for the log's time stamps.
  virtual TimeOfDay timeOfDay() = 0;
  // Calls `onReadable` on the loop's thread while `fd` has something to read or has hung up.
  virtual void watchReadable(int fd, std::function<void()> onReadable) = 0;
  virtual void unwatch(int fd) = 0;
  // Bytes have just gone out on the line of `fd`: its answer is handed over as it comes, even
  // where a busy line would otherwise rest first.
  virtual void answerDue(int fd) { (void)fd; }
};

}  // namespace lumtor
