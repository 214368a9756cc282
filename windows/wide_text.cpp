/*
 * Converts text between UTF-8 and UTF-16 in two calls each way, the first to measure and the
 * second to fill a string of that size, and gives Windows' error messages as UTF-8.
 */
#include "windows/wide_text.h"

#include <windows.h>

namespace lumtor::windows_platform {

std::wstring widened(const std::string& utf8) {
  // An empty text returns early because the call refuses a length of 0, which would look like a
  // failure.
  if (utf8.empty()) return {};
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string narrowed(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string systemMessage(unsigned long error) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
  // FORMAT_MESSAGE_ALLOCATE_BUFFER made Windows allocate the text; it is freed here, after message
  // has taken its copy.
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) message.pop_back();
  return narrowed(message);
}

}  // namespace lumtor::windows_platform
