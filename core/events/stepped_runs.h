#pragma once
// A loop that runs one step at a time (waiting at most so long for its next event) run for a
// while, or until something holds: the same for every such loop.
#include <cstdint>
#include <functional>

namespace lumtor {

// Steps until `ms` have passed on `nowMs`.
template <typename Step, typename Now>
void runStepsFor(std::int64_t ms, Step runOnce, Now nowMs) {
  const std::int64_t end = nowMs() + ms;
  do {
    runOnce(end - nowMs());
  } while (nowMs() < end);
}

// Steps until `done` holds or `timeoutMs` have passed; whether it holds.
template <typename Step, typename Now>
bool runStepsUntil(const std::function<bool()>& done, std::int64_t timeoutMs, Step runOnce, Now nowMs) {
  const std::int64_t end = nowMs() + timeoutMs;
  while (!done()) {
    const std::int64_t left = end - nowMs();
    if (left <= 0) return done();
    runOnce(left);
  }
  return true;
}

}  // namespace lumtor
