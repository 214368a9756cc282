#pragma once
// Test mode: poll terminals 00 to 10, show them in the monitor grid, echo their keys.
#include <cstddef>

#include "core/app/context.h"
#include "core/device/commands.h"

namespace lumtor {

class TestMode {
 public:
  explicit TestMode(Context& ctx) : ctx_(ctx) {}
  void btnIniciaModoTesteClick();
  void btnPararModoTesteClick();
  void tmProgramaTimer();
  void sgMonitorClick();
  // Back to idle with the closing message "Modo teste finalizado!".
  void finish();

 private:
  // One pass over the event at `at` in RxBuffer; returns how many bytes it used (at least one).
  std::size_t readEvent(std::size_t at);
  std::size_t readStatusEvent(const FrontEvent& event);
  std::size_t readKeyEvent(const FrontEvent& event, std::size_t at);
  void showStatus(int address, char status);
  // Queues a key's echo; the echoes of a tick leave in one write when its events are read, in
  // the order of the keys, before the tick's poll. One write per key costs a system call and a
  // wake-up of the driver each, which at full line speed is most of test mode's processor time.
  void echoKey(int address, char key);
  void sendEchoes();
  void mirrorKey(char key);

  Context& ctx_;
  Bytes echoes_;
};

}  // namespace lumtor
