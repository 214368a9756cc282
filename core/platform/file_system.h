#pragma once
// File-system tests and listings the program needs.
#include <functional>
#include <optional>
#include <string>
#include <system_error>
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

  // The whole content of a regular file; nullopt when there is none (a folder counts as none) or
  // it cannot be read.
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  // The new content; nullopt leaves the file as it is.
  using Rewrite = std::function<std::optional<std::string>(const std::string& content)>;
  // Gives the file the content `rewrite` makes of its present one, following links to the file
  // they name. A missing file is created from an empty content, never its folder. An existing
  // one must be a regular file with write rights; it is replaced by a complete copy written
  // beside it, which takes over its rights (and owner, where allowed), so a failure half-way
  // leaves it whole. The reason when the file
  // could not be written (a file that is not a regular one: is_a_directory), empty when it was.
  virtual std::error_code rewriteFile(const std::string& path, const Rewrite& rewrite) = 0;
  // Removes the copies that rewrites of `path` cut short by a crash or a kill left beside it;
  // a copy that a rewrite is writing now stays.
  virtual void removeInterruptedCopies(const std::string& path) = 0;
  // Replaces the file's whole content with `contents`, creating it when missing; throws
  // std::runtime_error "Unable to write to <path>" when it cannot.
  virtual void writeFile(const std::string& path, const std::string& contents) = 0;
};

}  // namespace lumtor
