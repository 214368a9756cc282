// The program's serial port on a pseudo-terminal: how long a byte takes to be announced, how fast
// a large write crosses the line, and how much processor a line whose far side hung up still costs.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/processor_time.h"
#include "core/serial/com_port.h"
#include "linux/termios_serial_device.h"
#include "testing/poll_event_loop.h"
#include "testing/temp_folder.h"
#include "tests/serial/serial_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main() {
  using namespace lumtor;
  doubles::PtyHarness harness;
  ComPort port(harness.termios);
  port.Port = "COM7";
  port.setBaudRate(BaudRate::br115200);
  Bytes received;
  // Set before the port opens, so no announcement goes unheard. It takes the announced bytes off
  // the port and keeps them where the loops below can see them.
  port.OnRxChar = [&](std::size_t count) { received += port.ReadBytes(count); };
  port.OpenPort();

  const int rounds = 200;
  double totalUs = 0;
  for (int i = 0; i < rounds; ++i) {
    // The wait ends as soon as received holds something, so the byte of the previous round has to
    // go first.
    received.clear();
    auto start = Clock::now();
    harness.farSends("V");
    harness.runUntil([&] { return !received.empty(); }, 1000);
    totalUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  std::printf("%-44s %10.1f us\n", "byte sent until announced, mean", totalUs / rounds);

  const Bytes block(64 * 1024, 'U');
  auto start = Clock::now();
  std::size_t arrived = 0;
  std::size_t written = 0;
  while (written < block.size()) {
    // Advances by what the port accepted, so a short write continues where it stopped. At full
    // acceptance the 65536 bytes take 64 writes.
    written += port.SendBytes(block.substr(written, 1024));
    // The far side is read on this same thread after every write. A pseudo-terminal buffers only a
    // limited amount, and with nobody reading it would fill up and the writing would stall.
    arrived += harness.line().drain().size();
  }
  while (arrived < block.size()) arrived += harness.line().drain().size();
  // The clock stops when the last byte has arrived, not when it was written.
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-44s %10.1f MB/s\n", "64 KiB written in 1 KiB writes", block.size() / seconds / 1e6);

  harness.farHangsUp();
  // Lets the loop deal with the hang-up itself first, so that the 500 ms measured next show only
  // what the dead line goes on costing. The wake-ups printed are a total that includes the rounds
  // above.
  harness.runFor(20);
  double cpuBefore = lumtor::bench::processorMs();
  auto idleStart = Clock::now();
  harness.runFor(500);
  double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - idleStart).count();
  std::printf("%-44s %10.1f ms of processor in %.0f ms (loop wake-ups so far: %llu)\n",
              "after the far side hung up", lumtor::bench::processorMs() - cpuBefore, wallMs,
              static_cast<unsigned long long>(harness.pollLoop.readableCalls()));
  port.ClosePort();
  return 0;
}
