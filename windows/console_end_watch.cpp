#include "windows/console_end_watch.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace lumtor::windows_platform {

namespace {

// The console's handler runs on a thread of its own, which Windows starts for each event.
Win32EventLoop* watchedLoop = nullptr;
std::function<void()>* askedToEnd = nullptr;
std::atomic<int> requests{0};

constexpr int kInterruptedStatus = 130;

BOOL WINAPI consoleEvent(DWORD event) {
  if (!watchedLoop) return FALSE;
  if (requests.fetch_add(1) > 0) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::ExitProcess(kInterruptedStatus);
    return TRUE;
  }
  watchedLoop->postFromAnyThread([] {
    if (askedToEnd) (*askedToEnd)();
  });
  // Closing the console ends the process when the handler returns: give the loop the time
  // Windows allows to close the port and end the record.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(4000);
  return TRUE;
}

}  // namespace

ConsoleEndWatch::ConsoleEndWatch(Win32EventLoop& loop, std::function<void()> asked) {
  if (watchedLoop) throw std::logic_error("one console end watch at a time");
  askedToEnd = new std::function<void()>(std::move(asked));
  watchedLoop = &loop;
  requests = 0;
  if (!::SetConsoleCtrlHandler(consoleEvent, TRUE)) {
    watchedLoop = nullptr;
    delete askedToEnd;
    askedToEnd = nullptr;
    throw std::runtime_error("the console's Ctrl-C cannot be watched");
  }
}

ConsoleEndWatch::~ConsoleEndWatch() {
  ::SetConsoleCtrlHandler(consoleEvent, FALSE);
  watchedLoop = nullptr;
  delete askedToEnd;
  askedToEnd = nullptr;
}

}  // namespace lumtor::windows_platform
