/*
 * Each pass waits in poll() no longer than the next due event allows, calls back the ready
 * descriptors, then runs due timers and posted events. Callbacks may drop or replace watches, or
 * pump the loop again, so each watch carries an id and a running flag that are checked around
 * every call.
 */
#include "testing/poll_event_loop.h"

#include "core/events/stepped_runs.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

#include "core/events/timer.h"

namespace lumtor::doubles {

void PollEventLoop::startTimer(Timer& timer, int intervalMs) { due_.startTimer(timer, nowMs() + intervalMs); }

void PollEventLoop::stopTimer(Timer& timer) { due_.stopTimer(timer); }

void PollEventLoop::post(std::int64_t delayMs, std::function<void()> event) {
  due_.post(nowMs() + delayMs, std::move(event));
}

std::int64_t PollEventLoop::nowMs() {
  using namespace std::chrono;
  // A steady clock, so setting the system time neither delays nor hastens timers.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeOfDay PollEventLoop::timeOfDay() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, ms};
}

void PollEventLoop::watchReadable(int fd, std::function<void()> onReadable) {
  // Watching a descriptor again replaces its entry under a new id, which tells a pass already
  // under way that its result is out of date.
  watches_[fd] = Watch{sequence_++, std::make_shared<std::function<void()>>(std::move(onReadable))};
}

void PollEventLoop::unwatch(int fd) { watches_.erase(fd); }

void PollEventLoop::runReadyDescriptors(int waitMs) {
  std::vector<pollfd> fds;
  std::vector<std::uint64_t> ids;
  for (const auto& [fd, watch] : watches_) {
    if (watch.running) continue;
    fds.push_back(pollfd{fd, POLLIN, 0});
    ids.push_back(watch.id);
  }
  // A negative wait would block without limit, hence the floor of 0. With nothing to watch, poll()
  // is simply the sleep until the next event.
  int ready = ::poll(fds.empty() ? nullptr : fds.data(), fds.size(), std::max(waitMs, 0));
  if (ready <= 0) return;  // time-out, or a signal: the caller comes round again
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // Hang-ups and errors are reported unasked and also reach the callback, which meets them when
    // it reads.
    if (fds[i].revents == 0) continue;
    auto found = watches_.find(fds[i].fd);
    // An earlier callback may have dropped or replaced this watch.
    if (found == watches_.end() || found->second.id != ids[i]) continue;
    if (fds[i].revents & POLLNVAL) {
      // Closed without being unwatched: it can never become readable again.
      watches_.erase(found);
      continue;
    }
    std::uint64_t id = found->second.id;
    // This shared copy keeps the function alive if it unwatches its own descriptor while running.
    auto callback = found->second.onReadable;
    found->second.running = true;
    struct Release {
      PollEventLoop& loop;
      int fd;
      std::uint64_t id;
      // Runs on an exception too, and looks the watch up again because the callback may have
      // removed or replaced it.
      ~Release() {
        auto again = loop.watches_.find(fd);
        if (again != loop.watches_.end() && again->second.id == id) again->second.running = false;
      }
    } release{*this, fds[i].fd, id};
    ++readableCalls_;
    (*callback)();
  }
}

void PollEventLoop::runOnce(std::int64_t waitMs) {
  std::int64_t next = due_.nextDueTime();
  // With an event due in 50 ms, a wait of 500 becomes 50; an overdue one makes it 0.
  if (next >= 0) waitMs = std::min(waitMs, std::max<std::int64_t>(next - nowMs(), 0));
  runReadyDescriptors(static_cast<int>(std::clamp<std::int64_t>(waitMs, 0, 60000)));
  due_.runDue(nowMs());
}

void PollEventLoop::runFor(std::int64_t ms) {
  runStepsFor(ms, [this](std::int64_t waitMs) { runOnce(waitMs); }, [this] { return nowMs(); });
}

bool PollEventLoop::runUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
  return runStepsUntil(done, timeoutMs, [this](std::int64_t waitMs) { runOnce(waitMs); }, [this] { return nowMs(); });
}

}  // namespace lumtor::doubles
