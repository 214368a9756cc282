/*
 * Runs one thread's events by sleeping in a single wait on a wake-up event, the watched handles
 * and the window message queue. Each turn of runOnce serves one cause of waking and then the
 * timers and delayed events that are due in due_. Sockets join as handles through an event of
 * their own. Other threads come in through posted_, guarded by postedMutex_, and wake_; the rest
 * of the state belongs to the loop's thread. Callbacks may change the watches or run the loop
 * again from inside, which the ids and running marks in watches_ allow for.
 */
#include "windows/win32_event_loop.h"

#include "core/events/stepped_runs.h"

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace lumtor::windows_platform {

// Auto-reset: the wait that sees the signal also clears it. Several posts may merge into one
// signal, so runPostedFromThreads has to take the whole queue.
Win32EventLoop::Win32EventLoop() : wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (!wake_) throw std::runtime_error("the event loop's wake-up event cannot be created");
}

Win32EventLoop::~Win32EventLoop() { ::CloseHandle(wake_); }

void Win32EventLoop::startTimer(Timer& timer, int intervalMs) { due_.startTimer(timer, nowMs() + intervalMs); }

void Win32EventLoop::stopTimer(Timer& timer) { due_.stopTimer(timer); }

std::int64_t Win32EventLoop::nowMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

TimeOfDay Win32EventLoop::timeOfDay() {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  return TimeOfDay{local.wHour, local.wMinute, local.wSecond, local.wMilliseconds};
}

void Win32EventLoop::watchReadable(int fd, std::function<void()> onReadable) {
  unwatch(fd);
  const auto socket = static_cast<SOCKET>(fd);
  WSAEVENT event = ::WSACreateEvent();
  if (event == WSA_INVALID_EVENT) throw std::runtime_error("the event of a socket cannot be created");
  if (::WSAEventSelect(socket, event, FD_READ | FD_CLOSE) != 0) {
    ::WSACloseEvent(event);
    throw std::runtime_error("a socket cannot be watched");
  }
  socketEvents_[fd] = event;
  watchHandle(event, [socket, event, onReadable = std::move(onReadable)] {
    // Resets the event; Winsock signals it again while data stays unread.
    WSANETWORKEVENTS happened;
    ::WSAEnumNetworkEvents(socket, event, &happened);
    onReadable();
  });
}

void Win32EventLoop::unwatch(int fd) {
  auto watched = socketEvents_.find(fd);
  if (watched == socketEvents_.end()) return;
  // The wait must stop using the event before it is closed.
  unwatchHandle(watched->second);
  ::WSAEventSelect(static_cast<SOCKET>(fd), nullptr, 0);
  ::WSACloseEvent(watched->second);
  socketEvents_.erase(watched);
}

void Win32EventLoop::watchHandle(Handle handle, std::function<void()> onSignalled) {
  // MsgWaitForMultipleObjects takes at most 63 handles, and wake_ is one of them, which leaves 62;
  // replacing a watch adds none.
  if (watches_.size() >= MAXIMUM_WAIT_OBJECTS - 2 && !watches_.count(handle)) {
    throw std::runtime_error("too many handles watched at once");
  }
  watches_[handle] = Watch{sequence_++, std::make_shared<std::function<void()>>(std::move(onSignalled))};
}

void Win32EventLoop::unwatchHandle(Handle handle) { watches_.erase(handle); }

void Win32EventLoop::post(std::int64_t delayMs, std::function<void()> event) {
  due_.post(nowMs() + delayMs, std::move(event));
}

void Win32EventLoop::postFromAnyThread(std::function<void()> event) {
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(event));
  }
  ::SetEvent(wake_);
}

void Win32EventLoop::runPostedFromThreads() {
  std::deque<std::function<void()>> events;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Taken out under the lock and run without it, so an event may post another; that one stays in
    // posted_ for a later call.
    events.swap(posted_);
  }
  for (auto& event : events) event();
}

void Win32EventLoop::runSignalled(Handle handle, std::uint64_t id) {
  auto found = watches_.find(handle);
  // An earlier callback may have dropped or replaced this watch.
  if (found == watches_.end() || found->second.id != id || found->second.running) return;
  // This shared copy keeps the function alive if it unwatches its own handle while running.
  auto callback = found->second.onSignalled;
  // A loop run from inside the callback skips this handle; otherwise one still signalled would
  // call it again and again.
  found->second.running = true;
  struct Release {
    Win32EventLoop& loop;
    Handle handle;
    std::uint64_t id;
    ~Release() {
      auto again = loop.watches_.find(handle);
      if (again != loop.watches_.end() && again->second.id == id) again->second.running = false;
    }
  } release{*this, handle, id};
  (*callback)();
}

void Win32EventLoop::dispatchMessages() {
  MSG message;
  // Drained to the end: the wait wakes for new input only, not for messages that an earlier look
  // left in the queue.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit(static_cast<int>(message.wParam));
      continue;
    }
    if (messageFilter_ && messageFilter_(&message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32EventLoop::runPendingBesideOtherLoop() {
  runPostedFromThreads();
  std::vector<std::pair<Handle, std::uint64_t>> watched;
  for (const auto& [handle, watch] : watches_) {
    if (!watch.running) watched.emplace_back(handle, watch.id);
  }
  for (const auto& [handle, id] : watched) {
    if (::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) runSignalled(handle, id);
  }
  due_.runDue(nowMs());
}

void Win32EventLoop::runOnce(std::int64_t waitMs) {
  // With a next due time 10 ms ahead, 60000 becomes 10; one already past gives 0, and a negative
  // nextDueTime leaves waitMs as it is.
  if (std::int64_t next = due_.nextDueTime(); next >= 0) waitMs = std::min(waitMs, std::max<std::int64_t>(next - nowMs(), 0));
  std::vector<HANDLE> handles{wake_};
  std::vector<std::pair<Handle, std::uint64_t>> watched;
  for (const auto& [handle, watch] : watches_) {
    if (watch.running) continue;
    handles.push_back(handle);
    watched.emplace_back(handle, watch.id);
  }
  DWORD result = ::MsgWaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                             static_cast<DWORD>(std::clamp<std::int64_t>(waitMs, 0, 60000)),
                                             QS_ALLINPUT);
  if (result == WAIT_OBJECT_0) {
    runPostedFromThreads();
  } else if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
    // Handle 0 is wake_, so result 3 means handles[3], which is watched[2].
    const auto& [handle, id] = watched[result - WAIT_OBJECT_0 - 1];
    runSignalled(handle, id);
  } else if (result == WAIT_OBJECT_0 + handles.size()) {
    dispatchMessages();
  }
  due_.runDue(nowMs());
}

int Win32EventLoop::run() {
  // Cleared here, so a quit() given before run() does not count.
  quitting_ = false;
  while (!quitting_) runOnce(60000);
  return exitCode_;
}

void Win32EventLoop::quit(int code) {
  quitting_ = true;
  exitCode_ = code;
}

void Win32EventLoop::runFor(std::int64_t ms) {
  runStepsFor(ms, [this](std::int64_t waitMs) { runOnce(waitMs); }, [this] { return nowMs(); });
}

bool Win32EventLoop::runUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
  return runStepsUntil(done, timeoutMs, [this](std::int64_t waitMs) { runOnce(waitMs); }, [this] { return nowMs(); });
}

}  // namespace lumtor::windows_platform
