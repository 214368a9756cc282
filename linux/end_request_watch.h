#pragma once
// SIGTERM, SIGHUP, SIGINT and SIGPIPE (a logout, `kill`, a closed terminal, Ctrl-C, the reader of
// its output gone) as a request to end the program: the first one is told once, on the loop's thread, where the program ends as it does by
// any other way out (closes its port, ends its record). A second one ends the program at once,
// with the signal's default action, should the first ending hang.
//
//   EndRequestWatch ending(loop, [&](int signal) { /* close, then leave the loop */ });
//   ...
//   return ending.exitStatus(loopStatus);
//
// The signals are caught, not blocked, so the programs this one starts get them as usual. One
// watch at a time in a process.
#include <functional>

#include "core/platform/event_loop.h"

namespace lumtor::linux_platform {

class EndRequestWatch {
 public:
  EndRequestWatch(EventLoop& loop, std::function<void(int signal)> asked);
  EndRequestWatch(const EndRequestWatch&) = delete;
  EndRequestWatch& operator=(const EndRequestWatch&) = delete;
  // The signals' default actions again.
  ~EndRequestWatch();

  // The signal that asked the program to end; 0 while none has.
  int signal() const { return signal_; }
  // `ownStatus` when no signal came; else 128 + the signal's number, as a shell reports a program
  // ended by it.
  int exitStatus(int ownStatus) const;

 private:
  void readSignal();

  EventLoop& loop_;
  std::function<void(int)> asked_;
  int readEnd_ = -1;
  int signal_ = 0;
};

}  // namespace lumtor::linux_platform
