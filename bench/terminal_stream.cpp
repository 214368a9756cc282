// Streams a busy line (230400 bit/s, 23040 bytes/s) into the communication page for 60 simulated
// seconds with every combination of its three boxes, and prints what the display costs: CPU per
// second of traffic, the longest single receive handler (a stall of the window), and memory.
// Each run is a child process of its own, so its peak memory is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "testing/test_rig.h"

namespace {

using lumtor::Bytes;
using lumtor::MainForm;
using lumtor::doubles::TestRig;

constexpr int kBytesPerSecond = 23040;
constexpr int kSeconds = 60;
constexpr int kChunkEveryMs = 4;  // the serial layer hands over what came in every few ms

enum class Traffic { Lines, Bytes };

// Deterministic traffic: text lines ending in CR LF with the odd NUL and high byte, or any bytes.
class Source {
 public:
  explicit Source(Traffic kind) : kind_(kind) {}
  Bytes take(std::size_t count) {
    Bytes out;
    out.reserve(count);
    while (out.size() < count) out += nextByte();
    return out;
  }

 private:
  std::uint32_t random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return seed_ >> 8;
  }
  char nextByte() {
    if (kind_ == Traffic::Bytes) return static_cast<char>(random() & 0xff);
    if (pendingLf_) {
      pendingLf_ = false;
      lineLeft_ = 20 + random() % 41;
      return '\n';
    }
    if (lineLeft_-- == 0) {
      pendingLf_ = true;
      return '\r';
    }
    std::uint32_t r = random() % 100;
    if (r == 0) return '\0';
    if (r == 1) return static_cast<char>(0x80 + random() % 128);
    return static_cast<char>(' ' + random() % 95);
  }
  Traffic kind_;
  std::uint32_t seed_ = 2024;
  std::uint32_t lineLeft_ = 30;
  bool pendingLf_ = false;
};

double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long maxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void run(Traffic traffic, bool add, bool numbers, bool hexa) {
  TestRig rig;
  auto& app = rig.start();
  MainForm& form = app.form();
  form.edPorta.setText("COM3");
  app.dispatcher().run([&] { form.pcPaginas.userSelect(MainForm::kPageComunicacao); });
  if (!app.port().Connected()) {
    std::printf("port did not open\n");
    return;
  }
  form.cbAdd.setChecked(add);
  form.cbNLinhas.setChecked(numbers);
  form.cbHexa.setChecked(hexa);
  long rssBefore = maxRssKb();

  double handlerSeconds = 0, longest = 0;
  auto handler = app.port().OnRxChar;
  app.port().OnRxChar = [&](std::size_t count) {
    // CPU time of this thread, so a busy machine taking the processor away does not count.
    double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    handler(count);
    double took = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    handlerSeconds += took;
    if (took > longest) longest = took;
  };

  Source source(traffic);
  std::int64_t sent = 0;
  double cpuStart = cpuSeconds(), cpuFirstTen = 0, cpuLastTenStart = 0;
  for (std::int64_t ms = kChunkEveryMs; ms <= kSeconds * 1000; ms += kChunkEveryMs) {
    std::int64_t due = kBytesPerSecond * ms / 1000;
    rig.serial.arrive(source.take(static_cast<std::size_t>(due - sent)));
    sent = due;
    rig.loop.advance(kChunkEveryMs);
    if (ms == 10000) cpuFirstTen = cpuSeconds() - cpuStart;
    if (ms == (kSeconds - 10) * 1000) cpuLastTenStart = cpuSeconds();
  }
  double cpuTotal = cpuSeconds() - cpuStart;
  double cpuLastTen = cpuSeconds() - cpuLastTenStart;

  std::printf("%-5s  %-3s %-3s %-3s | %8.3f %8.3f %8.3f %8.3f | %8.3f | %7ld %7ld | %9zu %6d\n",
              traffic == Traffic::Lines ? "lines" : "bytes", add ? "x" : "-", numbers ? "x" : "-",
              hexa ? "x" : "-", cpuTotal * 1000 / kSeconds, handlerSeconds * 1000 / kSeconds,
              cpuFirstTen * 1000 / 10, cpuLastTen * 1000 / 10, longest * 1000, rssBefore / 1024,
              maxRssKb() / 1024, form.mmComunicacao.text().size(), form.mmComunicacao.lineCount());
}

}  // namespace

int main() {
  std::printf("%d bytes/s in chunks every %d ms for %d simulated seconds into the communication page\n",
              kBytesPerSecond, kChunkEveryMs, kSeconds);
  std::printf("cpu: whole program (fake line and loop included) and handler: receive handlers alone, in ms\n"
              "of CPU per second of traffic; first/last: cpu over the first and last 10 s; stall: CPU ms of\n"
              "the longest single receive handler; rss: peak MB before streaming and at the end\n\n");
  std::printf("%-5s  %-3s %-3s %-3s | %8s %8s %8s %8s | %8s | %7s %7s | %9s %6s\n", "data", "add", "num",
              "hex", "cpu", "handler", "first", "last", "stall", "rss0", "rss", "memo B", "lines");
  for (Traffic traffic : {Traffic::Lines, Traffic::Bytes}) {
    for (int boxes = 7; boxes >= 0; --boxes) {
      std::fflush(stdout);
      pid_t child = fork();
      if (child == 0) {
        run(traffic, boxes & 4, boxes & 2, boxes & 1);
        std::fflush(stdout);
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
    }
  }
  return 0;
}
