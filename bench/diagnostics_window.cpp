// Processor time of test mode against the simulated switcher with the "Diagnóstico" window
// closed and open: the bus statistics are counted all the time, the window's refresh runs only
// while it is open. Eleven terminals on line, keys typed on two of them, a few bytes of noise
// now and then; virtual time runs as fast as the processor allows.
// Prints CPU milliseconds (getrusage, user + system) per minute of test mode.
// Usage: bench_diagnostics_window [minutes of test mode, default 30]
#include <cstdio>
#include <string>

#include "bench/processor_time.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace {

double run(bool windowOpen, int minutes) {
  lumtor::doubles::TestRig rig;
  lumtor::doubles::SimulatedSwitcher switcher(rig.serial, rig.loop);
  switcher.model.setAllOnline(true);
  lumtor::Lumtor& app = rig.start();
  app.form().edPorta.setText("COM3");
  app.form().pcPaginas.setActivePage(lumtor::MainForm::kPageModoTeste);
  app.form().btnIniciaModoTeste.click();
  if (windowOpen) app.form().btnDiagnostico.click();

  const double cpuStartMs = lumtor::bench::processorMs();
  for (int second = 0; second < minutes * 60; ++second) {
    switcher.typeKeys(second % 11, "ab\r");
    if (second % 10 == 0) rig.serial.arrive("\xff\xfe");
    rig.loop.advance(1000);
    rig.serial.clearWrites();
  }
  const double cpuMs = lumtor::bench::processorMs() - cpuStartMs;
  if (!rig.ticking("tmPrograma")) std::printf("  (test mode stopped early!)\n");
  return cpuMs / minutes;
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::stoi(argv[1]) : 30;
  std::printf("test mode against the simulated switcher, %d min of virtual time per run\n", minutes);
  for (bool open : {false, true, false, true}) {
    std::printf("  Diagnóstico window %-6s: %7.2f ms CPU per minute of test mode\n", open ? "open" : "closed",
                run(open, minutes));
  }
  return 0;
}
