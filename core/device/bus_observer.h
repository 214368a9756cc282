#pragma once
// What test mode tells of the bus as it works: the polls it sends and what it reads back. Whoever
// keeps count listens here; test mode itself never waits for the answer.
#include <cstddef>

namespace lumtor {

class BusObserver {
 public:
  virtual ~BusObserver() = default;
  // Test mode runs on an open port, or has stopped (by "Parar", by itself or by a lost adapter).
  virtual void testModeStarted() = 0;
  virtual void testModeStopped() = 0;
  virtual void pollSent(int terminal) = 0;
  // A status event read; any address, also one without a row.
  virtual void statusRead(int terminal, bool onLine) = 0;
  virtual void keyRead(int terminal) = 0;
  // Bytes that started no event and were dropped: noise, or a device that is no switcher.
  virtual void bytesThrownAway(std::size_t count) = 0;
};

}  // namespace lumtor
