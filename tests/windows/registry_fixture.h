/*
 * Holds one key under HKEY_LOCAL_MACHINE for the life of the object: the constructor opens or
 * creates it, the setters and readers work on the open handle, and the destructor closes it. A key
 * that the object itself created is deleted again. Values written into a key that was there before
 * stay, so a test must save and restore those itself.
 */
#pragma once
// Keys of HKEY_LOCAL_MACHINE as a test sets them up, as Windows has them, and puts them back.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace lumtor::windows_tests {

class MachineKey {
 public:
  // Opens the key, creating it (volatile, as Windows makes the hardware map) when `create`.
  MachineKey(const wchar_t* path, bool create, DWORD options = REG_OPTION_NON_VOLATILE) : path_(path) {
    if (create) {
      DWORD disposition = 0;
      ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key_, &disposition);
      // A key that was there already reports another disposition, so it is not deleted at the end.
      created_ = disposition == REG_CREATED_NEW_KEY;
    } else if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  MachineKey(const MachineKey&) = delete;
  MachineKey& operator=(const MachineKey&) = delete;
  ~MachineKey() {
    if (key_) ::RegCloseKey(key_);
    if (created_) ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path_.c_str());
  }
  bool exists() const { return key_ != nullptr; }

  // The stored size counts the closing NUL: "COM1" takes (4 + 1) * 2 = 10 bytes.
  void setText(const std::wstring& name, const std::wstring& text) {
    ::RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  void setBytes(const std::wstring& name, DWORD type, const std::string& bytes) {
    ::RegSetValueExW(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()));
  }
  // The value's type and bytes; type 0 when it is missing.
  std::pair<DWORD, std::string> value(const std::wstring& name) const {
    // The first call asks only for type and size, so that the second can read into a buffer of
    // just that many bytes.
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {0, {}};
    std::string bytes(size, '\0');
    ::RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    return {type, bytes};
  }
  std::vector<std::wstring> valueNames() const {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      // RegEnumValueW takes the buffer's room in `length` and leaves the name's length there, so
      // it is set anew for each value.
      DWORD length = 256;
      if (::RegEnumValueW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }
  void removeValue(const std::wstring& name) { ::RegDeleteValueW(key_, name.c_str()); }

 private:
  std::wstring path_;
  HKEY key_ = nullptr;
  bool created_ = false;
};

}  // namespace lumtor::windows_tests
