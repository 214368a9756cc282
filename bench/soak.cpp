// A day of test mode on virtual time against the switcher model, with faults on a schedule (noise
// bursts, terminals that leave and return, an echoing adapter, ten pulls and replugs, a switcher
// that restarts in ESC 2.0), its session record written to the disk as the program writes it.
// Prints the wall time, peak memory, open descriptors at the start and the end, the record's size,
// the polls and the faults told, and for each fault whether polling came back.
// Usage: bench_soak [virtual hours, default 24]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "testing/soak_run.h"

int main(int argc, char** argv) {
  lumtor::doubles::SoakPlan plan;
  if (argc > 1) plan.hours = std::atoi(argv[1]);
  if (plan.hours <= 0) {
    std::fprintf(stderr, "usage: bench_soak [virtual hours]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const lumtor::doubles::SoakFigures figures = lumtor::doubles::runSoak(plan);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int resumed = 0;
  for (const auto& fault : figures.faults) {
    std::printf("  %8.1f min  %-38s polling %s\n", static_cast<double>(fault.atMs) / 60000.0, fault.what.c_str(),
                fault.pollingResumed ? "resumed" : "DID NOT RESUME");
    resumed += fault.pollingResumed;
  }
  std::printf("virtual time:          %.1f h in %.1f s of wall time\n", static_cast<double>(figures.virtualMs) / 3.6e6, wall);
  std::printf("peak resident memory:  %.1f MB\n", static_cast<double>(figures.peakResidentKb) / 1024.0);
  std::printf("open descriptors:      %d at the start, %d at the end\n", figures.descriptorsAtStart,
              figures.descriptorsAtEnd);
  std::printf("session record:        %.2f MB on the disk in %d file(s)\n",
              static_cast<double>(figures.recordBytes) / (1024.0 * 1024.0), figures.recordFiles);
  std::printf("status polls:          %llu\n", static_cast<unsigned long long>(figures.polls));
  std::printf("faults told:           %d (for %zu faults)\n", figures.faultsTold, figures.faults.size());
  std::printf("polling resumed:       after %d of %zu faults\n", resumed, figures.faults.size());
  for (const auto& report : figures.errorReports) std::printf("error report:          %s\n", report.c_str());
  return resumed == static_cast<int>(figures.faults.size()) ? 0 : 1;
}
