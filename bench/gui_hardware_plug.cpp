// In the hardware lab's guest (tests/hardware/lab.py): five pulls and plugs of a real FTDI
// adapter (ftdi_sio) under test mode and under the communication page, timed from the request
// to the host to what the program does: the pull told (port closed), the plugged adapter listed,
// test mode's first poll written and the communication page's port open again. The requests
// include QEMU's own plug and pull (its QMP round trip).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/hardware/guest/lab_program.h"

namespace {

using namespace lumtor;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kGiveUpMs = 5000;

// Milliseconds from `start` until `done` holds; nothing when it did not within kGiveUpMs.
std::optional<double> msUntil(Clock::time_point start, const std::function<bool()>& done) {
  if (!lab::runUntil(done, kGiveUpMs)) return std::nullopt;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string shown(const std::optional<double>& ms) {
  char text[32];
  if (!ms) return "never";
  std::snprintf(text, sizeof text, "%.0f", *ms);
  return text;
}

std::string median(std::vector<std::optional<double>> values) {
  std::vector<double> known;
  for (const auto& value : values) {
    if (value) known.push_back(*value);
  }
  if (known.size() < values.size()) return shown(std::nullopt);
  std::sort(known.begin(), known.end());
  return shown(known[known.size() / 2]);
}

bool ask(lab::HostControl& host, const std::string& request) {
  const std::string answer = host.ask(request);
  if (answer == "ok") return true;
  std::fprintf(stderr, "host: %s: %s\n", request.c_str(), answer.c_str());
  return false;
}

struct Round {
  std::optional<double> told, listed, resumed;
};

// Five rounds on one page; `resumed` says what counts as the work taken up again.
bool measure(lab::HostControl& host, lab::LabProgram& program, const char* what,
             const std::function<bool(Clock::time_point plugged)>& resumed) {
  const std::string node = lab::adapterNode(1);
  const Bytes com = program.comOf(node);
  std::vector<Round> rounds;
  for (int round = 0; round < kRounds; ++round) {
    Round r;
    auto start = Clock::now();
    if (!ask(host, "pull 1")) return false;
    r.told = msUntil(start, [&] { return !program.app->port().Connected(); });
    // Away for 450 to 1050 ms: a look that came round once a second would show its phase.
    lab::runUntil([] { return false; }, 450 + 150 * round);
    start = Clock::now();
    if (!ask(host, "plug 1")) return false;
    r.listed = msUntil(start, [&] { return program.comOf(node) == com; });
    r.resumed = msUntil(start, [&, start] { return resumed(start); });
    rounds.push_back(r);
  }
  std::printf("%s, %s on %s:\n", what, com.c_str(), node.c_str());
  std::printf("  %-34s", "round");
  for (int round = 1; round <= kRounds; ++round) std::printf("%8d", round);
  std::printf("%9s\n", "median");
  auto row = [&](const char* name, std::optional<double> Round::*field) {
    std::vector<std::optional<double>> values;
    std::printf("  %-34s", name);
    for (const Round& r : rounds) {
      values.push_back(r.*field);
      std::printf("%8s", shown(r.*field).c_str());
    }
    std::printf("%9s ms\n", median(values).c_str());
  };
  row("pull to told", &Round::told);
  row("plug to listed", &Round::listed);
  row("plug to taken up again", &Round::resumed);
  return true;
}

// The program with adapter 1 listed and named in its port field.
bool adapterChosen(lab::LabProgram& program) {
  const std::string node = lab::adapterNode(1);
  if (!lab::runUntil([&] { return !program.comOf(node).empty(); }, 20000)) return false;
  program.form().edPorta.setText(program.comOf(node));
  return true;
}

}  // namespace

int main() {
  lab::ensureApplication();
  lab::HostControl host;
  if (!host.present()) {
    std::fprintf(stderr, "not in the lab's guest: run it through tests/hardware/lab.py\n");
    return 1;
  }
  if (!ask(host, "sim 1 --online 0,3") || !lab::runUntil([] { return !lab::adapterNode(1).empty(); }, 20000)) return 1;

  {
    lab::LabProgram program;
    if (!adapterChosen(program)) return 1;
    MainForm& f = program.form();
    program.turnTo(MainForm::kPageModoTeste);
    program.click(f.btnIniciaModoTeste);
    if (!lab::runUntil([&] { return f.sgMonitor.cell(1, 1) == "ON"; }, 20000)) return 1;
    // A poll is "T" and the terminal's two digits.
    const auto& writes = program.timedSerial.writes;
    if (!measure(host, program, "Test mode (taken up again: its first poll written)", [&](Clock::time_point plugged) {
          return std::any_of(writes.rbegin(), writes.rend(), [&](const lab::TimedWrites::Write& w) {
            return w.at >= plugged && !w.bytes.empty() && w.bytes[0] == 'T';
          });
        }))
      return 1;
  }
  {
    lab::LabProgram program;
    if (!adapterChosen(program)) return 1;
    program.turnTo(MainForm::kPageComunicacao);
    if (!program.app->port().Connected()) return 1;
    if (!measure(host, program, "Communication page (taken up again: its port open again)",
                 [&](Clock::time_point) { return program.app->port().Connected(); }))
      return 1;
  }
  return 0;
}
