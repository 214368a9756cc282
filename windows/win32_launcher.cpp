/*
 * Starts programs with a command line built here word by word, and opens files, folders and
 * addresses through the shell. startDetached answers at once whether the process was created;
 * openWithDesktop reports only a failure, later, through the event loop.
 */
#include "windows/win32_launcher.h"

#include <windows.h>
#include <shellapi.h>

#include "windows/wide_text.h"

namespace lumtor::windows_platform {

namespace {

std::wstring quoted(const std::wstring& word) {
  // An empty word still gets its quotes, or the argument would vanish from the line.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they stand as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');  // before the closing quote
  out += L'"';
  return out;
}

}  // namespace

std::wstring commandLineOf(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring line = quoted(program);
  for (const std::wstring& argument : arguments) line += L" " + quoted(argument);
  return line;
}

bool Win32Launcher::startDetached(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingDir) {
  std::vector<std::wstring> wide;
  for (const std::string& argument : arguments) wide.push_back(widened(argument));
  // Not const: CreateProcessW may write into the command line it is given.
  std::wstring line = commandLineOf(widened(program), wide);
  const std::wstring folder = widened(workingDir);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    return false;
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return true;
}

// To be called on the loop's thread, as the post() that carries whenFailed allows no other. With
// an empty whenFailed a failure is not reported.
void Win32Launcher::openWithDesktop(const std::string& target, const std::string& workingDir,
                                    std::function<void()> whenFailed) {
  const std::wstring file = widened(target);
  const std::wstring folder = widened(workingDir);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  open.lpVerb = L"open";
  open.lpFile = file.c_str();
  open.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  open.nShow = SW_SHOWNORMAL;
  // The shell tells at once whether anything opens the target; the failure is told from the loop.
  if (!::ShellExecuteExW(&open) && whenFailed) loop_.post(0, std::move(whenFailed));
}

}  // namespace lumtor::windows_platform
