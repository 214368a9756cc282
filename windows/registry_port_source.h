#pragma once
// The serial ports as Windows maps them: the values of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, each
// a device name and the COM name it is opened by, in the registry's own order. A device name
// holding "\Device\VCP" is a USB adapter. The key is only read, never created; a change to it
// is told through the registry's change notification.
#include <functional>
#include <memory>

#include "core/platform/port_source.h"
#include "windows/win32_event_loop.h"

namespace lumtor::windows_platform {

class RegistryPortSource : public SerialPortSource {
 public:
  // `loop` null: no change notification (each listing reads the key again).
  explicit RegistryPortSource(Win32EventLoop* loop);
  RegistryPortSource(const RegistryPortSource&) = delete;
  RegistryPortSource& operator=(const RegistryPortSource&) = delete;
  ~RegistryPortSource() override;

  // An empty list when the key cannot be opened; throws "Invalid data type for '<name>'" for a
  // value that holds no text.
  std::vector<SerialPortEntry> listPorts() override;
  bool notifyChanges(std::function<void()> onChanged) override;

 private:
  bool arm();

  Win32EventLoop* loop_;
  void* key_ = nullptr;    // opened for the notification
  void* event_ = nullptr;
  std::function<void()> onChanged_;
};

}  // namespace lumtor::windows_platform
