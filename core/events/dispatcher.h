#pragma once
// Runs every event handler from the loop. An error that escapes a handler becomes the
// application's error report (a modal error box with its text); the program keeps running.
// A device that went away is no such error: the port announces it once by itself.
#include <exception>
#include <functional>
#include <string>

namespace lumtor {

class Dialogs;

// The report's text: the error's message ending in a full stop, unless its last character already
// sorts at or before '.' (a quote mark, a closing bracket, a full stop...).
std::string errorReportText(std::string message);
// The whole report of an error: its text as above, then the advice it carries, if any.
std::string errorReportText(const std::exception_ptr& error);

class Dispatcher {
 public:
  explicit Dispatcher(Dialogs& dialogs) : dialogs_(dialogs) {}
  void run(const std::function<void()>& handler) noexcept;

 private:
  Dialogs& dialogs_;
};

}  // namespace lumtor
