#pragma once
// The program's texts are UTF-8; Windows' wide-character calls take UTF-16.
#include <string>

namespace lumtor::windows_platform {

std::wstring widened(const std::string& utf8);
std::string narrowed(const std::wstring& utf16);
// What Windows says of an error number, in the user's language, without the line break at its end.
std::string systemMessage(unsigned long error);

}  // namespace lumtor::windows_platform
