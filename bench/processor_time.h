#pragma once
// Processor time this process has used so far, user and system together, in milliseconds.
#include <sys/resource.h>

namespace lumtor::bench {

inline double processorMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace lumtor::bench
