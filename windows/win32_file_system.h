#pragma once
// File-system tests on Windows' own file system, paths in UTF-8. Hidden and system entries count
// as hidden; a failed write is told with the reason as the program's advice knows it (errno).
#include <system_error>

#include "core/platform/file_system.h"

namespace lumtor::windows_platform {

class Win32FileSystem : public FileSystem {
 public:
  bool isFile(const std::string& path) override;
  bool entryExists(const std::string& path) override;
  std::vector<std::string> visibleSubfolders(const std::string& folder) override;
  std::optional<std::string> readFile(const std::string& path) override;
  std::error_code rewriteFile(const std::string& path, const Rewrite& rewrite) override;
  void removeInterruptedCopies(const std::string& path) override;
  void writeFile(const std::string& path, const std::string& contents) override;
};

// A Windows error number as the reason the program's advice reads (EACCES for
// ERROR_ACCESS_DENIED, ENOSPC for ERROR_DISK_FULL, ...), EIO when nothing closer fits.
std::error_code reasonOfWindowsError(unsigned long error);

}  // namespace lumtor::windows_platform
