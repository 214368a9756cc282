/*
 * Shows the system's message boxes and file dialogs, whose calls block in a message loop of
 * Windows' own. A BesideSystemLoop is made just before such a call and ends with the method. Texts
 * are widened to UTF-16 on the way in and a chosen path is narrowed on the way out; a cancelled
 * and a failed file dialog both give no value.
 */
#include "win32/win32_dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "win32/beside_system_loop.h"
#include "win32/shown_text.h"
#include "windows/wide_text.h"

namespace lumtor::win32_ui {

namespace {

bool isUtf8(const std::string& text) {
  // Empty text is let through first, since the conversion returns 0 for it just as it does for
  // invalid bytes.
  return text.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                               nullptr, 0) > 0;
}

// "*.ini" as the dialog's list of filters: a name and a pattern, each ending with a NUL.
std::wstring filterList(const std::string& filter) {
  // The length is given because the literal holds NULs: 3 + 1 + 3 + 1 = 8. The string's own ending
  // NUL then closes the list.
  if (filter.empty()) return std::wstring(L"*.*\0*.*\0", 8);
  std::wstring wide = windows_platform::widened(filter);
  return wide + L'\0' + wide + L'\0';
}

}  // namespace

// In Windows-1252 "não" holds the byte E3 followed by 'o', which is not valid UTF-8, so such a
// text is decoded as Windows-1252.
std::wstring errorText(const std::string& text) {
  return isUtf8(text) ? windows_platform::widened(text) : shown(text);
}

void Win32Dialogs::messageBox(const Bytes& text, const Bytes& caption, MessageIcon icon) {
  BesideSystemLoop events(loop_);
  ::MessageBoxW(owner_, shown(text).c_str(), shown(caption).c_str(),
                MB_OK | (icon == MessageIcon::Warning ? MB_ICONWARNING : MB_ICONERROR));
}

void Win32Dialogs::errorReport(const std::string& text) {
  BesideSystemLoop events(loop_);
  ::MessageBoxW(owner_, errorText(text).c_str(), L"Lumtor", MB_OK | MB_ICONERROR);
}

void Win32Dialogs::quietFailure(const std::string& text) {
  const std::string utf8 = isUtf8(text) ? text : cp1252ToUtf8(text);
  std::fprintf(stderr, "lumtor: %s\n", utf8.c_str());
}

std::optional<std::string> Win32Dialogs::saveFile(const FileDialogOptions& options) { return fileDialog(options, true); }

std::optional<std::string> Win32Dialogs::openFile(const FileDialogOptions& options) { return fileDialog(options, false); }

std::optional<std::string> Win32Dialogs::fileDialog(const FileDialogOptions& options, bool save) {
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring proposed = windows_platform::widened(options.fileName);
  // At most 32767 characters are copied, so the buffer, filled with NULs, still ends with one.
  proposed.copy(name.data(), std::min(proposed.size(), name.size() - 1));
  // The dialog structure keeps bare pointers, so these strings stay in named variables until the
  // call returns.
  const std::wstring filter = filterList(options.filter);
  const std::wstring folder = windows_platform::widened(options.initialDir);
  const std::wstring extension = windows_platform::widened(options.defaultExtension);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // Any name may be typed: the open dialog does not insist it exists, the save dialog does not
  // ask before replacing.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  BesideSystemLoop events(loop_);
  const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  if (!chosen) {
    // A cancel and a failure both return FALSE; an error code of 0 means the user cancelled, which
    // is not reported.
    if (DWORD error = ::CommDlgExtendedError(); error != 0) {
      quietFailure("the file dialog failed (" + std::to_string(error) + ")");
    }
    return std::nullopt;
  }
  return windows_platform::narrowed(name.data());
}

}  // namespace lumtor::win32_ui
