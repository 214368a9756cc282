#pragma once
// Writing UTF-8, for the texts that convert to it.
#include <string>

namespace lumtor {

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace lumtor
