#pragma once
// File-system tests and listings the program needs.
#include <string>
#include <vector>

namespace lumtor {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True only when a regular file (not a folder) of that name exists.
  virtual bool isFile(const std::string& path) = 0;
  // True when any entry of that name exists: file or folder, hidden or read-only alike.
  virtual bool entryExists(const std::string& path) = 0;
  // Full paths of the immediate subfolders that are not hidden, sorted by name ignoring case.
  virtual std::vector<std::string> visibleSubfolders(const std::string& folder) = 0;
  // Replaces the file's whole content with `contents`, creating it when missing; throws
  // std::runtime_error "Unable to write to <path>" when it cannot.
  virtual void writeFile(const std::string& path, const std::string& contents) = 0;
};

}  // namespace lumtor
