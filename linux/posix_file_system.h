#pragma once
// File-system tests on the real file system. A name starting with a dot counts as hidden.
#include "core/platform/file_system.h"

namespace lumtor::linux_platform {

class PosixFileSystem : public FileSystem {
 public:
  bool isFile(const std::string& path) override;
  bool entryExists(const std::string& path) override;
  std::vector<std::string> visibleSubfolders(const std::string& folder) override;
  std::optional<std::string> readFile(const std::string& path) override;
  std::error_code rewriteFile(const std::string& path, const Rewrite& rewrite) override;
  void removeInterruptedCopies(const std::string& path) override;
  void writeFile(const std::string& path, const std::string& contents) override;
};

}  // namespace lumtor::linux_platform
