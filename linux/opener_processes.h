#pragma once
// The desktop's opener (xdg-open) started as a child of this program, so that its exit status
// tells whether anything opened the target. Each is a child of this process, not of a toolkit,
// so none is ended when the program closes: a viewer that an opener keeps waiting for stays open.
#include <optional>
#include <string>

namespace lumtor::linux_platform {

// Starts `program` with one argument in `workingDir` ("" = this one); 0 when it could not start.
int startOpener(const std::string& program, const std::string& argument, const std::string& workingDir);

// Nothing while the opener runs; whether it ended well once it has ended. One reaped elsewhere
// has an outcome nobody can know: it counts as ended well.
std::optional<bool> openerEnded(int pid);

}  // namespace lumtor::linux_platform
