#include "core/events/dispatcher.h"

#include <exception>

#include "core/platform/dialogs.h"
#include "core/platform/serial_device.h"

namespace lumtor {

std::string errorReportText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

void Dispatcher::run(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const EDeviceGone&) {
    // The port's own announcement of the loss tells the user; a box per failed write would not help.
  } catch (const std::exception& error) {
    dialogs_.errorReport(errorReportText(error.what()));
  } catch (...) {
    dialogs_.errorReport(errorReportText("Unknown error"));
  }
}

}  // namespace lumtor
