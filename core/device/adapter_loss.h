#pragma once
// The serial adapter leaving while its port is open, and coming back. The work of the page stops
// as its own stop would, the port closes and the log names the adapter; test mode that was
// running when it left resumes by itself when the same port is listed again within a minute.
#include <cstdint>

#include "core/app/context.h"
#include "core/device/configuration.h"
#include "core/device/test_mode.h"
#include "core/events/timer.h"

namespace lumtor {

class AdapterLoss {
 public:
  AdapterLoss(Context& ctx, TestMode& testMode, DeviceConfiguration& configuration);

  // ComPort1 announces that its device is gone.
  void ComPort1DeviceGone(const EDeviceGone& gone);
  // Once a second while test mode waits to resume: is the port back?
  void returnWatchTimer();

  static constexpr std::int64_t kResumeWithinMs = 60000;
  Timer returnWatch;

 private:
  // Test mode resumes only where the technician left it: same page, same port, nothing started.
  bool stillWaitingHere() const;
  bool listed(const Bytes& portName) const;

  Context& ctx_;
  TestMode& testMode_;
  DeviceConfiguration& configuration_;
  Bytes lostPort_;
  std::int64_t resumeUntilMs_ = 0;
};

}  // namespace lumtor
