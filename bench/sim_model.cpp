// What the switcher model costs per byte it reads: test mode's traffic (polls and key echoes with
// their fill) in arrivals of different sizes, and identification at a wrong speed.
#include <chrono>
#include <cstdio>
#include <string>

#include "sim/model/switcher_model.h"

namespace {

using Clock = std::chrono::steady_clock;

// Feeds the traffic to a fresh model in pieces of arrival bytes, whatever the message boundaries;
// substr shortens the last piece. The replies are summed over all rounds, so the printed count
// grows with rounds.
void measure(const char* what, const lumtor::Bytes& traffic, std::size_t arrival, int speed, int rounds) {
  lumtor::sim::SwitcherModel model;
  model.setAllOnline(true);
  std::size_t replied = 0;
  auto start = Clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t at = 0; at < traffic.size(); at += arrival) {
      replied += model.receive(traffic.substr(at, arrival), speed).size();
    }
    // Done after each round, so that commands kept by the model do not pile up from one round to
    // the next.
    model.clearCommands();
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double bytes = static_cast<double>(traffic.size()) * rounds;
  std::printf("%-44s %8.1f MB/s  %6.1f ns/byte  (%zu bytes answered)\n", what, bytes / seconds / 1e6,
              seconds * 1e9 / bytes, replied);
}

}  // namespace

int main() {
  const lumtor::Bytes fill(10, 'a');
  lumtor::Bytes traffic;
  for (int i = 0; i < 1000; ++i) {
    // Addresses have two digits and run from 00 to 10: i = 7 gives "07", i = 21 gives "10".
    std::string address = i % 11 < 10 ? "0" : "";
    address += std::to_string(i % 11);
    traffic += "T" + address;
    // One such message is 1 + 2 + 1 + 10 = 14 bytes, the arrival size used below.
    traffic += "D" + address + static_cast<char>('A' + i % 26) + fill;
    if (i % 7 == 0) traffic += "O" + address + "\x10" + fill + "D" + address + " " + fill + "O" + address + "\x10" + fill;
    if (i % 13 == 0) traffic += "L" + address + fill;
  }
  measure("test mode traffic, one write per arrival", traffic, 14, 115200, 200);
  // Single bytes need 14 times as many calls, with a quarter of the rounds; the results are per
  // byte, so they still compare.
  measure("test mode traffic, 1 byte per arrival", traffic, 1, 115200, 50);
  measure("test mode traffic, 4 KiB per arrival", traffic, 4096, 115200, 200);
  measure("same bytes at a wrong speed (dropped)", traffic, 14, 57600, 200);
  return 0;
}
