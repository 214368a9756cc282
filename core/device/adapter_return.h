#pragma once
// After an adapter left under a running test mode: a look once a second whether its port is
// listed again, for a minute.
#include <cstdint>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/platform/port_source.h"
#include "core/text/bytes.h"

namespace lumtor {

class AdapterReturnListener {
 public:
  virtual ~AdapterReturnListener() = default;
  // Is the window still as the technician left it for this port (nothing else started)?
  virtual bool stillWaitingFor(const Bytes& port) = 0;
  virtual void returned(const Bytes& port) = 0;
};

class AdapterReturnWatch {
 public:
  AdapterReturnWatch(SerialPortSource& ports, EventLoop& loop, Dispatcher& dispatcher, AdapterReturnListener& listener);

  // The adapter of `port` left; `resume` says whether test mode ran and waits for it.
  void adapterLeft(const Bytes& port, bool resume);

  static constexpr std::int64_t kResumeWithinMs = 60000;

 private:
  void tick();
  bool listed(const Bytes& port) const;

  SerialPortSource& ports_;
  EventLoop& loop_;
  Timer timer_;
  AdapterReturnListener& listener_;
  Bytes lostPort_;
  std::int64_t resumeUntilMs_ = 0;
};

}  // namespace lumtor
