/*
 * Converts text between the models' Windows-1252 bytes and the UTF-16 of the wide API, going
 * through UTF-8 both ways.
 */
#include "win32/shown_text.h"

#include <windows.h>

#include <cwctype>

#include "windows/wide_text.h"

namespace lumtor::win32_ui {

std::wstring shown(const Bytes& bytes) { return windows_platform::widened(cp1252ToUtf8(bytes)); }

Bytes typed(const std::wstring& text) {
  std::wstring typeable;
  typeable.reserve(text.size());
  for (wchar_t c : text) {
    if (!std::iswcntrl(static_cast<wint_t>(c))) typeable.push_back(c);
  }
  return utf8ToCp1252(windows_platform::narrowed(typeable));
}

std::wstring memoShown(const Bytes& bytes) {
  Bytes unified;
  unified.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    // A CR swallows an LF right after it, so CR LF gives one break, while LF CR gives two.
    if (c == '\r' || c == '\n') {
      unified += "\r\n";
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      unified.push_back(c);
    }
  }
  return shown(unified);
}

std::wstring withAccessKey(const Bytes& caption, char key) {
  std::wstring text;
  for (wchar_t c : shown(caption)) {
    // Doubling comes before the key is marked, so that the mark itself is not doubled: "R&D" with
    // key 'd' becomes "R&&D", then "R&&&D".
    if (c == L'&') text += L'&';
    text += c;
  }
  if (key == 0) return text;
  const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(key)));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) == lower) {
      text.insert(i, 1, L'&');
      break;
    }
  }
  return text;
}

std::wstring windowText(void* window) {
  HWND hwnd = static_cast<HWND>(window);
  // The extra place is for the ending NUL; the resize then cuts the text to the count really
  // copied, which can be less than the length announced.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace lumtor::win32_ui
