#pragma once
// Byte strings: one byte per character, Windows-1252 text, as the device and the files speak it.
#include <string>
#include <string_view>

namespace lumtor {

using Bytes = std::string;

// A UTF-8 literal of this source code as Windows-1252 bytes ("Configuração"_cp).
Bytes operator""_cp(const char* utf8, std::size_t length);

Bytes utf8ToCp1252(std::string_view utf8);
std::string cp1252ToUtf8(std::string_view bytes);
// Appends one Windows-1252 byte as its UTF-8 character.
void appendCp1252AsUtf8(std::string& out, unsigned char byte);

inline constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Upper-cases a to z only, leaving every other byte as it is.
Bytes upperAscii(std::string_view text);

// "%2.2d": at least `digits` digits, zero-padded (a minus sign comes first).
std::string zeroPadded(long long value, int digits);

// Lenient integer conversion as the program's number fields use it:
// leading blanks, a sign, decimal or hexadecimal after "$", "x", "X", "0x", "0X".
// Returns false for anything else (including trailing garbage or an empty text).
bool parseInteger(std::string_view text, long long& value);

// The integer of `text`, or `fallback` when it is not a number.
long long integerOr(std::string_view text, long long fallback);

}  // namespace lumtor
