// How long a port takes to show in (and leave) the list after its COM link to a pseudo-terminal
// is made (and removed): from the file system's change to the source's announced listing.
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "linux/sysfs_port_source.h"
#include "testing/poll_event_loop.h"
#include "tests/ports/fake_machine.h"

int main() {
  using namespace lumtor;
  using Clock = std::chrono::steady_clock;
  int master = -1, slave = -1;
  char name[128] = {};
  // name receives the path of the slave side, which becomes the target of the link. Both ends stay
  // open until the end, so that path remains valid throughout.
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  doubles::FakeMachine machine;
  doubles::PollEventLoop loop;
  linux_platform::SysfsPortSource source(machine.prefix(), machine.roots(), linux_platform::assignComNames, &loop);
  // Empty means that nothing was announced since the last change; otherwise it tells whether the
  // latest listing had COM5.
  std::optional<bool> listed;
  // The listing is made inside the callback, so its cost is part of each measured time.
  if (!source.notifyChanges([&] {
        auto ports = source.listPorts();
        listed = std::any_of(ports.begin(), ports.end(), [](const SerialPortEntry& p) { return p.portName == "COM5"; });
      })) {
    return 1;
  }
  const std::string link = machine.prefix() + "/dosdevices/com5";
  std::vector<double> plug, pull;
  auto timeUntil = [&](bool present, auto change) {
    // Forgets the previous answer before the change is made. An empty value equals neither true
    // nor false, so the wait below can end only on a listing announced afterwards.
    listed.reset();
    auto start = Clock::now();
    change();
    loop.runUntil([&] { return listed == present; }, 5000);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  // Each round removes the link it made. The order matters, because create_symlink throws when the
  // link already exists.
  for (int round = 0; round < 20; ++round) {
    plug.push_back(timeUntil(true, [&] { std::filesystem::create_symlink(name, link); }));
    pull.push_back(timeUntil(false, [&] { std::filesystem::remove(link); }));
  }
  for (auto* times : {&plug, &pull}) {
    // Sorting puts the slowest time last and the median in the middle: of 20 times, index 10 is
    // the eleventh fastest.
    std::sort(times->begin(), times->end());
    std::printf("%s: median %.1f ms, slowest %.1f ms of %zu\n", times == &plug ? "link made, port listed"
                                                                               : "link removed, port gone",
                (*times)[times->size() / 2], times->back(), times->size());
  }
  ::close(master);
  ::close(slave);
  return 0;
}
