/*
 * Lists the serial ports from the registry and reports changes to them, by two separate paths.
 * listPorts opens the key anew for each listing and closes it again. notifyChanges keeps a key and
 * an event open until the object is destroyed: arm ties them together, a change signals the event,
 * and the loop then runs the stored callback.
 */
#include "windows/registry_port_source.h"

#include <windows.h>

#include <stdexcept>
#include <utility>

#include "windows/wide_text.h"

namespace lumtor::windows_platform {

namespace {

const wchar_t* const kSerialMap = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// Closes the key on every way out of listPorts, including the exception textOf throws.
class Key {
 public:
  Key(const wchar_t* path, REGSAM access) {
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The value's text up to its first NUL; a value without data is an empty text.
std::string textOf(const std::wstring& name, DWORD type, const std::wstring& data) {
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    // Not caught in listPorts, so a single value of another type ends the whole listing.
    throw std::runtime_error("Invalid data type for '" + narrowed(name) + "'");
  }
  std::size_t end = data.find(L'\0');
  return narrowed(end == std::wstring::npos ? data : data.substr(0, end));
}

}  // namespace

RegistryPortSource::RegistryPortSource(Win32EventLoop* loop) : loop_(loop) {}

RegistryPortSource::~RegistryPortSource() {
  if (event_) {
    // The loop must stop waiting on the event before the handle is closed.
    if (loop_) loop_->unwatchHandle(event_);
    ::CloseHandle(event_);
  }
  if (key_) ::RegCloseKey(static_cast<HKEY>(key_));
}

std::vector<SerialPortEntry> RegistryPortSource::listPorts() {
  Key key(kSerialMap, KEY_READ);
  if (!key.get()) return {};
  DWORD count = 0, longestName = 0, longestData = 0;
  if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<SerialPortEntry> entries;
  for (DWORD index = 0; index < count; ++index) {
    // The longest name is counted in characters without its NUL, the longest data in bytes. Names
    // of up to 15 characters get 16; data of up to 12 bytes gets 7 characters, which is 14 bytes.
    std::wstring name(longestName + 1, L'\0');
    std::wstring data(longestData / sizeof(wchar_t) + 1, L'\0');
    // Set anew for each value, because the call overwrites both sizes with the lengths it found.
    DWORD nameLength = longestName + 1;
    DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    DWORD type = 0;
    LONG status = ::RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;  // changed while listed: the next listing shows it
    name.resize(nameLength);
    data.resize(dataBytes / sizeof(wchar_t));
    SerialPortEntry entry;
    entry.deviceName = narrowed(name);
    entry.portName = textOf(name, type, data);
    entry.usb = entry.deviceName.find("\\Device\\VCP") != std::string::npos;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool RegistryPortSource::arm() {
  // Windows reports one change per call, so this has to be repeated after each signal. Subkeys are
  // not watched; TRUE makes the call return at once and signal the event later.
  return ::RegNotifyChangeKeyValue(static_cast<HKEY>(key_), FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                   event_, TRUE) == ERROR_SUCCESS;
}

bool RegistryPortSource::notifyChanges(std::function<void()> onChanged) {
  if (!loop_) return false;
  onChanged_ = std::move(onChanged);
  // A later call only replaces the callback; the watch already stands.
  if (event_) return true;
  HKEY key = nullptr;
  // Without the key (no serial port yet) only a fresh look shows the first one.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialMap, 0, KEY_NOTIFY | KEY_READ, &key) != ERROR_SUCCESS) return false;
  key_ = key;
  event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // On failure both members go back to null, so they are set together or not at all and a later
  // call can try again.
  if (!event_ || !arm()) {
    if (event_) ::CloseHandle(event_);
    event_ = nullptr;
    ::RegCloseKey(key);
    key_ = nullptr;
    return false;
  }
  loop_->watchHandle(event_, [this] {
    // Armed before the callback runs, so that a change made while the callback lists the ports
    // signals again and is not missed.
    arm();
    if (onChanged_) onChanged_();
  });
  return true;
}

}  // namespace lumtor::windows_platform
