#pragma once
// Starting programs and opening files or addresses with the desktop. Every call starts the
// program detached, with its arguments as separate items, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace lumtor {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts `program` with `arguments` in `workingDir` ("" = inherit); false when it could not start.
  virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingDir) = 0;
  // Opens a file, folder or address with the desktop's opener. `whenFailed` runs once on the
  // user-interface thread when no opener started (at once) or the opener ended with an error
  // (when it ends); never after an opener that succeeded.
  virtual void openWithDesktop(const std::string& target, const std::string& workingDir,
                               std::function<void()> whenFailed) = 0;
};

}  // namespace lumtor
