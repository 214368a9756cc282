#include "core/events/dispatcher.h"

#include <exception>

#include "core/platform/advised_error.h"
#include "core/platform/dialogs.h"
#include "core/platform/serial_device.h"

namespace lumtor {

std::string errorReportText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string errorReportText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const AdvisedError& advised) {
    std::string text = errorReportText(advised.what());
    // The advice is Windows-1252 like every text of the program; the report takes UTF-8.
    if (!advised.advice().empty()) text += "\n\n" + cp1252ToUtf8(advised.advice());
    return text;
  } catch (const std::exception& known) {
    return errorReportText(known.what());
  } catch (...) {
  }
  return errorReportText("Unknown error");
}

void Dispatcher::run(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const EDeviceGone&) {
    // The port's own announcement of the loss tells the user; a box per failed write would not help.
  } catch (const AlreadyTold&) {
  } catch (...) {
    dialogs_.errorReport(errorReportText(std::current_exception()));
  }
}

}  // namespace lumtor
