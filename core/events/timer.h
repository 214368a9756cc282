#pragma once
// A window timer: ticks every `interval` ms while enabled. Enabling it, or changing its interval
// while it is enabled, starts a fresh count.
#include <functional>
#include <string>

#include "core/platform/event_loop.h"

namespace lumtor {

class Timer {
 public:
  Timer(std::string name, EventLoop& loop, int intervalMs);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  const std::string& name() const { return name_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  int interval() const { return interval_; }
  void setInterval(int intervalMs);

  // Called by the event loop when the count runs out.
  void fire();
  std::function<void()> onTimer;

 private:
  std::string name_;
  EventLoop& loop_;
  int interval_;
  bool enabled_ = false;
};

}  // namespace lumtor
