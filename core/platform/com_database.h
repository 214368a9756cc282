#pragma once
// The COM port database: a bit map of the COM numbers in use.
#include <array>
#include <cstdint>
#include <string>

#include "core/platform/advised_error.h"

namespace lumtor {

// A write of the database that failed: the message "Failed to set data for 'ComDB'", with the
// folder that holds the database and the reason as the advice.
class ComDbWriteError : public AdvisedError {
 public:
  ComDbWriteError(std::string folder, int linuxError);
  const std::string& folder() const { return folder_; }
  int linuxError() const { return linuxError_; }

 protected:
  // A platform whose database is no file explains the failure in its own words.
  ComDbWriteError(std::string where, Bytes advice);

 private:
  std::string folder_;
  int linuxError_;
};

class ComDatabase {
 public:
  virtual ~ComDatabase() = default;
  // Replaces the whole stored value; throws ComDbWriteError on any failure.
  virtual void write(const std::array<std::uint8_t, 32>& image) = 0;
};

}  // namespace lumtor
