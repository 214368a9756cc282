// Cost of one refresh of the port list: the source's listing on a busy made-up machine and on
// this machine, and the port list with the program around it.
#include <chrono>
#include <cstdio>
#include <string>

#include "linux/sysfs_port_source.h"
#include "testing/test_rig.h"
#include "tests/ports/fake_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Prints the mean time of one call of work, which returns how many ports it saw. Only the count of
// the last round is printed.
template <typename Work>
void measure(const char* what, int rounds, Work work) {
  std::size_t items = 0;
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) items = work();
  double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
  std::printf("%-46s %8.1f us per refresh (%zu ports)\n", what, us, items);
}

}  // namespace

int main() {
  using namespace lumtor;
  doubles::FakeMachine machine;
  for (int n = 0; n < 32; ++n) machine.uart("ttyS" + std::to_string(n), n < 2 ? "4" : "0");
  for (int n = 0; n < 8; ++n) machine.usbSerial("ttyUSB" + std::to_string(n));
  for (int n = 0; n < 4; ++n) machine.usbSerial("ttyACM" + std::to_string(n));
  // Links com50 to com57 point at ttyUSB0 to ttyUSB7, so eight devices have a COM name from the
  // prefix and the other 36 have none.
  for (int n = 0; n < 8; ++n) machine.link("com" + std::to_string(50 + n), machine.dev("ttyUSB" + std::to_string(n)));

  // Naming is timed by itself first, to be set beside the full listing of the same machine below.
  measure("made-up machine: COM names alone", 200, [&] {
    return linux_platform::assignComNames(machine.prefix(), machine.roots()).size();
  });
  linux_platform::SysfsPortSource fake(machine.prefix(), machine.roots());
  measure("made-up machine: 32 ttyS, 8 ttyUSB, 4 ttyACM", 200, [&] { return fake.listPorts().size(); });

  doubles::TempFolder emptyPrefix;
  // No roots are given, so the real devices are listed, while the empty prefix brings in no COM
  // links. This figure depends on the machine it runs on.
  linux_platform::SysfsPortSource real(emptyPrefix.path());
  measure("this machine", 200, [&] { return real.listPorts().size(); });

  doubles::TestRig rig;
  // 44 entries, as many as the made-up machine has (32 + 8 + 4), but from a fixed source, which
  // leaves the cost of the program's own list.
  for (int n = 0; n < 44; ++n) {
    rig.ports.entries.push_back({"/dev/ttyUSB" + std::to_string(n), "COM" + std::to_string(n + 1), n % 2 == 0});
  }
  Lumtor& app = rig.create();
  // 44 and 43 ports in turn, so every refresh replaces the entries.
  const SerialPortEntry last = rig.ports.entries.back();
  // The first round drops to 43 entries and the second goes back to 44, so after an even number of
  // rounds, such as 2000, the source holds 44 again.
  measure("port list refresh, 44 or 43 ports from a fixed source", 2000, [&] {
    if (rig.ports.entries.size() == 44) {
      rig.ports.entries.pop_back();
    } else {
      rig.ports.entries.push_back(last);
    }
    app.form().miAtualiza.click();
    return app.form().lbListaCOM.items().size();
  });
  return 0;
}
