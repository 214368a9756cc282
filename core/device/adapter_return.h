#pragma once
// After an adapter left under a running test mode or an open communication page: its return is
// the port list showing its port again, within a minute.
#include <cstdint>
#include <vector>

#include "core/platform/event_loop.h"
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
  AdapterReturnWatch(EventLoop& loop, AdapterReturnListener& listener);

  // The adapter of `port` left; `awaited` says whether something ran on it and waits for it.
  void adapterLeft(const Bytes& port, bool awaited);
  // Nothing is awaited any more: the port was stopped or the window closed.
  void forget() { awaited_ = false; }
  // The COM names the port list shows now.
  void portsListed(const std::vector<Bytes>& portNames);

  static constexpr std::int64_t kResumeWithinMs = 60000;

 private:
  EventLoop& loop_;
  AdapterReturnListener& listener_;
  Bytes lostPort_;
  bool awaited_ = false;
  std::int64_t resumeUntilMs_ = 0;
};

}  // namespace lumtor
