// Receiving a line flooded at 230400 bit/s through the program's serial port: on a local
// pseudo-terminal, and through ser2net as an RFC 2217 network port in front of the same kind of
// pseudo-terminal. Prints the processor time this process spent receiving, and ser2net's own.
//   bench_network_line [SECONDS]    (default 10 per line)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/flood_traffic.h"
#include "bench/processor_time.h"
#include "core/serial/com_port.h"
#include "tests/serial/serial_harness.h"

namespace {

using namespace lumtor;

// Processor time of another process so far, in milliseconds; 0 when it cannot be read.
double processorMsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long user = 0;
  long long system = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) user = std::atoll(field.c_str());
    if (i == 15) {
      system = std::atoll(field.c_str());
      break;
    }
  }
  return (user + system) * 1000.0 / ::sysconf(_SC_CLK_TCK);
}

struct Measure {
  double processorMs = 0;
  std::size_t sent = 0;
  std::size_t received = 0;
};

// The far side sends one 50 ms slice of traffic per tick, as the line would carry it.
Measure stream(doubles::SerialHarness& harness, int seconds) {
  ComPort port(harness.device());
  port.Port = harness.portName();
  port.setCustomBaudRate(230400);
  port.setBaudRate(BaudRate::brCustom);
  Measure measure;
  port.OnRxChar = [&](std::size_t count) { measure.received += port.ReadBytes(count).size(); };
  port.OpenPort();
  harness.runFor(200);
  const double before = bench::processorMs();
  const int ticks = seconds * 1000 / bench::kFloodTickMs;
  for (int tick = 0; tick < ticks; ++tick) {
    const Bytes slice = bench::floodTraffic(tick);
    harness.farSends(slice);
    measure.sent += slice.size();
    harness.runFor(bench::kFloodTickMs);
  }
  harness.runUntil([&] { return measure.received >= measure.sent; }, 2000);
  measure.processorMs = bench::processorMs() - before;
  port.ClosePort();
  return measure;
}

void print(const char* what, const Measure& m, int seconds) {
  std::printf("%-46s %8.0f ms of processor in %d s (%.2f %%), %zu of %zu bytes received\n", what, m.processorMs,
              seconds, m.processorMs / (seconds * 10.0), m.received, m.sent);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_network_line [SECONDS]\n");
    return 2;
  }
  Measure local;
  {
    doubles::PtyHarness harness;
    local = stream(harness, seconds);
  }
  Measure network;
  double ser2netMs = 0;
  {
    doubles::NetworkHarness harness;
    if (!harness.server_->running()) {
      std::fprintf(stderr, "bench_network_line: ser2net did not start (is it installed?)\n");
      return 1;
    }
    const double ser2netBefore = processorMsOf(harness.server_->pid());
    network = stream(harness, seconds);
    ser2netMs = processorMsOf(harness.server_->pid()) - ser2netBefore;
  }
  print("local pseudo-terminal, this process", local, seconds);
  print("RFC 2217 through ser2net, this process", network, seconds);
  std::printf("%-46s %8.0f ms of processor in %d s\n", "ser2net itself", ser2netMs, seconds);
  if (local.processorMs > 0) {
    std::printf("%-46s %8.2f\n", "this process, network / local", network.processorMs / local.processorMs);
  }
  return 0;
}
