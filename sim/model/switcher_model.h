#pragma once
// The switcher as a device: what it answers to the bytes it receives at a given line speed.
#include "core/text/bytes.h"

namespace lumtor::sim {

class SwitcherModel {
 public:
  // Bytes received at `bitsPerSecond`; returns the reply to send back.
  Bytes receive(const Bytes& bytes, int bitsPerSecond);
};

}  // namespace lumtor::sim
