/*
 * Tries an exclusive open of the port and turns the error Windows gives into a short phrase.
 */
#include "windows/port_probe.h"

#include <windows.h>

#include "windows/wide_text.h"
#include "windows/win32_serial_device.h"

namespace lumtor::windows_platform {

std::string localPortProblem(const std::string& portName) {
  const std::wstring path = widened(Win32SerialDevice::pathOf(portName));
  // Sharing 0 is what Windows demands for a COM port, so a port open elsewhere refuses.
  HANDLE port = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port != INVALID_HANDLE_VALUE) {
    ::CloseHandle(port);
    return {};
  }
  // Read straight after the failed open, before another call can replace it.
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return "in use by another program";
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "no device behind it now";
  return "cannot be opened (win error code: " + std::to_string(error) + ")";
}

}  // namespace lumtor::windows_platform
