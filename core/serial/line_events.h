#pragma once
// What the serial port tells a listener about its line: openings, speeds and every byte that
// passes, in the order they pass. Called on the user-interface thread; must not throw.
#include <string>

#include "core/text/bytes.h"

namespace lumtor {

class LineEvents {
 public:
  virtual ~LineEvents() = default;
  virtual void portOpened(const std::string& port, int bitsPerSecond) = 0;
  virtual void portClosed() = 0;
  virtual void speedSet(int bitsPerSecond) = 0;
  virtual void bytesSent(const Bytes& bytes) = 0;
  virtual void bytesReceived(const Bytes& bytes) = 0;
};

}  // namespace lumtor
