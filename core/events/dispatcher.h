#pragma once
// Runs every event handler from the loop. An error that escapes a handler becomes the
// application's error report (a modal error box with its text); the program keeps running.
#include <functional>

namespace lumtor {

class Dialogs;

class Dispatcher {
 public:
  explicit Dispatcher(Dialogs& dialogs) : dialogs_(dialogs) {}
  void run(const std::function<void()>& handler) noexcept;

 private:
  Dialogs& dialogs_;
};

}  // namespace lumtor
