#pragma once
// Starting programs and opening files or addresses with the desktop. Every call starts the
// program detached, with its arguments as separate items, never through a shell.
#include <string>
#include <vector>

namespace lumtor {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts `program` with `arguments` in `workingDir` ("" = inherit); false when it could not start.
  virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingDir) = 0;
  // Opens a file, folder or address with the desktop's opener; false when no opener started.
  virtual bool openWithDesktop(const std::string& target, const std::string& workingDir) = 0;
};

}  // namespace lumtor
