#include "core/events/dispatcher.h"

#include <exception>

#include "core/platform/dialogs.h"

namespace lumtor {

void Dispatcher::run(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    dialogs_.errorReport(error.what());
  } catch (...) {
    dialogs_.errorReport("Unknown error");
  }
}

}  // namespace lumtor
