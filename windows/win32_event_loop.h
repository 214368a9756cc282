#pragma once
// The message loop on Windows: timers, events posted from any thread, and waitable handles
// (an overlapped read's event) whose signal is handled on the loop's thread. Window messages are
// dispatched too, so a window can share it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/events/due_events.h"
#include "core/platform/event_loop.h"

namespace lumtor::windows_platform {

class Win32EventLoop : public EventLoop {
 public:
  using Handle = void*;  // a Win32 HANDLE

  Win32EventLoop();
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;
  ~Win32EventLoop() override;

  void startTimer(Timer& timer, int intervalMs) override;
  void stopTimer(Timer& timer) override;
  std::int64_t nowMs() override;
  TimeOfDay timeOfDay() override;
  // The descriptors here are sockets (SOCKET values, which keep to 32 bits): data or the far
  // end's close on one runs `onReadable`. Devices are watched by their handles instead.
  void watchReadable(int fd, std::function<void()> onReadable) override;
  void unwatch(int fd) override;

  // Calls `onSignalled` on the loop's thread each time `handle` is signalled; the callback
  // resets or re-arms it. At most 62 handles at once.
  void watchHandle(Handle handle, std::function<void()> onSignalled);
  void unwatchHandle(Handle handle);
  // Runs `event` once from the loop, `delayMs` from now; callable from the loop's thread only.
  void post(std::int64_t delayMs, std::function<void()> event);
  // Runs `event` from the loop as soon as it can; callable from any thread.
  void postFromAnyThread(std::function<void()> event);

  // Each window message, before it is dispatched, goes to `filter` (a MSG*), which returns true
  // when it used it up (a dialog key of a window).
  void setMessageFilter(std::function<bool(void* message)> filter) { messageFilter_ = std::move(filter); }
  // Runs what is due and what was signalled, without waiting and without touching the message
  // queue: for the loop of a system box (a message box, a file dialog) to call while it runs.
  void runPendingBesideOtherLoop();

  // Handles events until quit(); returns the code given to quit().
  int run();
  void quit(int code = 0);
  void runFor(std::int64_t ms);
  bool runUntil(const std::function<bool()>& done, std::int64_t timeoutMs);

 private:
  struct Watch {
    std::uint64_t id;
    std::shared_ptr<std::function<void()>> onSignalled;
    bool running = false;
  };
  void runOnce(std::int64_t waitMs);
  void runPostedFromThreads();
  void runSignalled(Handle handle, std::uint64_t id);
  void dispatchMessages();

  Handle wake_;
  std::uint64_t sequence_ = 0;
  DueEvents due_;
  std::map<Handle, Watch> watches_;
  std::map<int, Handle> socketEvents_;  // a watched socket's event
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  std::function<bool(void*)> messageFilter_;
  bool quitting_ = false;
  int exitCode_ = 0;
};

}  // namespace lumtor::windows_platform
