// Programs started with each argument whole, and what cannot be started or opened told.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "windows/win32_event_loop.h"
#include "windows/win32_launcher.h"

namespace lumtor::windows_tests {
namespace {

using windows_platform::commandLineOf;

// What the C runtime reads back from the line: the words a started program gets.
std::vector<std::wstring> wordsOf(const std::wstring& line) {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> all(words, words + count);
  ::LocalFree(words);
  return all;
}

TEST(CommandLineOf, EachArgumentComesBackWhole) {
  const std::vector<std::wstring> arguments = {
      L"C:\\Ostrane\\CSerial.ini",
      L"C:\\Program Files\\Lumtor\\",    // blanks, and a backslash before the closing quote
      L"D:\\Relatório \"final\".ini",     // quotes and an accent
      L"a\\\\\"b",                        // backslashes before a quote
      L"",                                // an empty argument stays one
      L"tab\there",
  };
  const std::wstring line = commandLineOf(L"C:\\Windows\\notepad.exe", arguments);
  std::vector<std::wstring> expected{L"C:\\Windows\\notepad.exe"};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(wordsOf(line), expected);
}

TEST(Win32Launcher, AProgramThatCannotStartIsTold) {
  windows_platform::Win32EventLoop loop;
  windows_platform::Win32Launcher launcher(loop);
  EXPECT_FALSE(launcher.startDetached("C:\\nao-existe\\editor.exe", {"C:\\Ostrane\\CSerial.ini"}, ""));
  int told = 0;
  launcher.openWithDesktop("C:\\nao-existe\\Lumtor.pdf", "", [&told] { ++told; });
  EXPECT_EQ(told, 0) << "told inside the call, not from the loop";
  loop.runFor(20);
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace lumtor::windows_tests
