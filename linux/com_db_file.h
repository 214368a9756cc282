#pragma once
// The COM port database of the Windows side: the 32-byte file "ComDB" in the prefix folder.
#include <string>

#include "core/platform/com_database.h"

namespace lumtor::linux_platform {

class ComDbFile : public ComDatabase {
 public:
  explicit ComDbFile(const std::string& prefix) : prefix_(prefix), path_(prefix + "/ComDB") {}
  const std::string& path() const { return path_; }

  // Replaces the file whole, never half-written. The prefix folder must exist: it is never
  // created, as the key it stands for is never created. A read-only file is not replaced.
  // A failure raises ComDbWriteError with the prefix folder and the reason.
  void write(const std::array<std::uint8_t, 32>& image) override;

 private:
  std::string prefix_;
  std::string path_;
};

}  // namespace lumtor::linux_platform
