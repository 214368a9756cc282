/*
 * Converts between UTF-8 and Windows-1252 one character at a time, and formats and parses
 * integers. Both directions share the kHighControls table: codePointOf indexes it by byte, while
 * byteOf searches it by code point. Converting to Windows-1252 reports no errors, and a character
 * with no byte of its own becomes '?'.
 */
#include "core/text/bytes.h"

#include <array>
#include <climits>
#include <cstdint>

#include "core/text/utf8.h"

namespace lumtor {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; 0 marks the five unassigned bytes.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t codePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    char32_t mapped = kHighControls[byte - 0x80];
    return mapped ? mapped : byte;  // unassigned bytes keep their C1 value
  }
  return byte;
}

}  // namespace

// The size of cp decides between one and four bytes. U+20AC falls in the three-byte branch and
// gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

// Reverses codePointOf. Values that map to themselves are handled first, so code point 0 never
// reaches the search, where it would match the table's unassigned entries. U+20AC is found at
// entry 0 and gives 0x80.
char byteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  }
  // Lets the unassigned bytes survive a round trip: 0x81 becomes U+0081 and comes back as 0x81.
  if (cp >= 0x80 && cp <= 0x9F) return static_cast<char>(cp);
  return '?';
}

}  // namespace

Bytes operator""_cp(const char* utf8, std::size_t length) {
  return utf8ToCp1252(std::string_view(utf8, length));
}

Bytes utf8ToCp1252(std::string_view utf8) {
  Bytes out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && lead < 0xC0) extra = 0;  // stray continuation byte
    // A sequence cut short by the end of the text is not followed past it; its lead byte stands as
    // a character, so a final 0xC3 stays 0xC3.
    if (i + extra >= utf8.size() + (extra ? 0 : 1)) extra = 0;
    // The shifted mask keeps the lead byte's payload bits. For C3 A7, extra is 1 and the mask 0x1F
    // leaves 3; the loop then makes (3 << 6) | 0x27, which is 0xE7, "ç".
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(byteOf(cp));
    i += 1 + extra;
  }
  return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) appendCp1252AsUtf8(out, static_cast<unsigned char>(c));
  return out;
}

void appendCp1252AsUtf8(std::string& out, unsigned char byte) { appendUtf8(out, codePointOf(byte)); }

Bytes upperAscii(std::string_view text) {
  Bytes out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string zeroPadded(long long value, int digits) {
  // Negating as unsigned also works for the lowest long long, whose magnitude does not fit the
  // signed type. The sign is not counted as a digit: -5 with two digits gives "-05".
  std::string magnitude = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value));
  if (static_cast<int>(magnitude.size()) < digits) {
    magnitude.insert(0, static_cast<std::size_t>(digits) - magnitude.size(), '0');
  }
  return value < 0 ? "-" + magnitude : magnitude;
}

// Reads blanks, sign, base prefix and digits in that order, so "-$10" is -16 while "$-10" is
// refused. value is assigned on success only.
bool parseInteger(std::string_view text, long long& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", stops here.
  if (i >= text.size()) return false;
  unsigned long long magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) return false;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Testing after each digit keeps magnitude small enough that the next multiplication cannot
    // overflow. The extra 1 admits 2147483648 for the negative limit; without a minus sign it is
    // refused after the loop.
    if (magnitude > static_cast<unsigned long long>(INT32_MAX) + 1) return false;  // 32-bit range
  }
  if (!negative && magnitude > static_cast<unsigned long long>(INT32_MAX)) return false;
  value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

long long integerOr(std::string_view text, long long fallback) {
  long long value = 0;
  return parseInteger(text, value) ? value : fallback;
}

}  // namespace lumtor
