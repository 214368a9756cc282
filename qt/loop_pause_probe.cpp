/*
 * Sums up the work between waits: aboutToBlock() closes an iteration whenever the loop is about to
 * wait, and report() prints and restarts the second's figures.
 */
#include "qt/loop_pause_probe.h"

#include <QAbstractEventDispatcher>
#include <cstdio>
#include <ctime>

namespace lumtor::qt_ui {
namespace {

// Counts the calling thread alone, so readings compare only within one thread.
long long threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

LoopPauseProbe::LoopPauseProbe() : lastNs_(threadCpuNs()) {
  // instance() belongs to the calling thread: build the probe on the thread to be measured, once
  // its application object exists.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &context_,
                   [this] { aboutToBlock(); });
  QObject::connect(&everySecond_, &QTimer::timeout, &context_, [this] { report(); });
  everySecond_.start(1000);
}

LoopPauseProbe::~LoopPauseProbe() {
  std::fprintf(stderr, "loop-pause-ms-longest %.1f\n", static_cast<double>(longestNs_) / 1e6);
}

void LoopPauseProbe::aboutToBlock() {
  long long now = threadCpuNs();
  long long iteration = now - lastNs_;
  lastNs_ = now;
  ++iterationsThisSecond_;
  if (iteration > longestThisSecondNs_) longestThisSecondNs_ = iteration;
  if (iteration > longestNs_) longestNs_ = iteration;
}

void LoopPauseProbe::report() {
  std::fprintf(stderr, "loop-pause-ms %.1f %d\n", static_cast<double>(longestThisSecondNs_) / 1e6,
               iterationsThisSecond_);
  std::fflush(stderr);
  // longestNs_ is kept for the destructor's line.
  longestThisSecondNs_ = 0;
  iterationsThisSecond_ = 0;
}

}  // namespace lumtor::qt_ui
