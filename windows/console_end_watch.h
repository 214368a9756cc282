#pragma once
// Ctrl-C, Ctrl-Break and the console's closing as a request to end the program: the first is
// told once, on the loop's thread, where the program ends as it does by any other way out
// (closes its port, ends its record). A second Ctrl-C ends the program at once with 130, should
// the first ending hang. One watch at a time in a process.
#include <functional>

#include "windows/win32_event_loop.h"

namespace lumtor::windows_platform {

class ConsoleEndWatch {
 public:
  ConsoleEndWatch(Win32EventLoop& loop, std::function<void()> asked);
  ConsoleEndWatch(const ConsoleEndWatch&) = delete;
  ConsoleEndWatch& operator=(const ConsoleEndWatch&) = delete;
  ~ConsoleEndWatch();
};

}  // namespace lumtor::windows_platform
