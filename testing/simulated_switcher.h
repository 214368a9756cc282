#pragma once
// The switcher model behind the fake serial port: what the program writes reaches the model at
// the line speed the program has set, and the model's replies come back on virtual time, after
// the model's reply delay, read at the speed the program's line has when they arrive. With the
// model's echo on, what the program writes comes back to it at once, ahead of the reply.
#include "sim/model/switcher_model.h"
#include "testing/fake_serial_device.h"
#include "testing/virtual_event_loop.h"

namespace lumtor::doubles {

class SimulatedSwitcher : public FakeSerialDevice::FarSide {
 public:
  // Attaches itself to `line` for its lifetime.
  SimulatedSwitcher(FakeSerialDevice& line, VirtualEventLoop& loop);
  ~SimulatedSwitcher() override;
  SimulatedSwitcher(const SimulatedSwitcher&) = delete;
  SimulatedSwitcher& operator=(const SimulatedSwitcher&) = delete;

  void received(const Bytes& bytes, int bitsPerSecond) override;

  // Keys typed now on a terminal; their KeyEvents reach the program at once, at its line speed.
  void typeKeys(int terminal, const Bytes& keys);

  sim::SwitcherModel model;

 private:
  void send(const Bytes& bytes, int delayMs);

  FakeSerialDevice& line_;
  VirtualEventLoop& loop_;
};

}  // namespace lumtor::doubles
