#pragma once
// The COM port database: a bit map of the COM numbers in use.
#include <array>
#include <cstdint>

namespace lumtor {

class ComDatabase {
 public:
  virtual ~ComDatabase() = default;
  // Replaces the whole stored value; throws "Failed to set data for 'ComDB'" on any failure.
  virtual void write(const std::array<std::uint8_t, 32>& image) = 0;
};

}  // namespace lumtor
