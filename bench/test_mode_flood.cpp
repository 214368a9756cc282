// CPU time test mode spends on a line flooded with terminal events: key and status events arrive
// at 230400 bit/s (23040 bytes per second) and the 50 ms tick reads, shows and echoes them all.
// Prints CPU milliseconds (getrusage, user + system) per second of traffic and the share of one
// core. Usage: bench_test_mode_flood [seconds of traffic, default 60]
#include <cstdio>
#include <string>

#include "bench/flood_traffic.h"
#include "bench/processor_time.h"
#include "testing/test_rig.h"

namespace {


struct Result {
  double cpuMsPerTrafficSecond;
  double bytesPerSecond;
  std::size_t writesPerSecond;
};

Result run(bool mirror, int seconds) {
  lumtor::doubles::TestRig rig;
  lumtor::Lumtor& app = rig.start();
  app.form().edPorta.setText("COM3");
  app.form().pcPaginas.setActivePage(lumtor::MainForm::kPageModoTeste);
  if (mirror) app.form().cbLogEntrada.setChecked(true);
  app.form().btnIniciaModoTeste.click();

  const int ticks = seconds * 1000 / lumtor::bench::kFloodTickMs;
  std::size_t bytes = 0;
  std::size_t writes = 0;
  double cpuStartMs = lumtor::bench::processorMs();
  for (int tick = 0; tick < ticks; ++tick) {
    lumtor::Bytes traffic = lumtor::bench::floodTraffic(tick);
    bytes += traffic.size();
    rig.serial.arrive(traffic);
    rig.loop.advance(lumtor::bench::kFloodTickMs);
    writes += rig.serial.writes().size();
    rig.serial.clearWrites();
  }
  double cpuMs = lumtor::bench::processorMs() - cpuStartMs;
  if (!rig.ticking("tmPrograma")) std::printf("  (test mode stopped early!)\n");
  return {cpuMs / seconds, static_cast<double>(bytes) / seconds,
          writes / static_cast<std::size_t>(seconds)};
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
  std::printf("test mode under a flood of terminal events, %d s of traffic per run\n", seconds);
  for (bool mirror : {false, true}) {
    Result r = run(mirror, seconds);
    std::printf("  key log mirror %-3s: %6.0f bytes/s in, %5zu writes/s out, "
                "%7.2f ms CPU per second of traffic (%.2f%% of one core)\n",
                mirror ? "on" : "off", r.bytesPerSecond, r.writesPerSecond,
                r.cpuMsPerTrafficSecond, r.cpuMsPerTrafficSecond / 10.0);
  }
  return 0;
}
