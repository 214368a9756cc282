#pragma once
// Starting programs and opening files on Windows: CreateProcessW with each argument quoted as one
// (so that a path with blanks or quotes arrives whole, never a command line of concatenated text),
// and the shell's "open" (ShellExecuteExW) for a folder, a file, devmgmt.msc or a web address.
#include <functional>
#include <string>
#include <vector>

#include "core/platform/launcher.h"
#include "windows/win32_event_loop.h"

namespace lumtor::windows_platform {

class Win32Launcher : public Launcher {
 public:
  explicit Win32Launcher(Win32EventLoop& loop) : loop_(loop) {}
  bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir) override;
  void openWithDesktop(const std::string& target, const std::string& workingDir,
                       std::function<void()> whenFailed) override;

 private:
  Win32EventLoop& loop_;
};

// The command line whose words the C runtime (CommandLineToArgvW) reads back as `program` and
// `arguments`, each whole: quoted when it holds a blank, a tab or a quote, its quotes and the
// backslashes before them escaped.
std::wstring commandLineOf(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace lumtor::windows_platform
