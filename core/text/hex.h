#pragma once
// A byte as two upper-case hexadecimal digits, as the grid and the session record show bytes.
#include <string>
#include <string_view>

namespace lumtor {

// Writes the two digits at `out` and returns the place after them.
inline char* writeHexByte(char* out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  *out++ = kDigits[byte >> 4];
  *out++ = kDigits[byte & 0x0F];
  return out;
}

inline void appendHexByte(std::string& out, unsigned char byte) {
  char digits[2];
  out.append(digits, writeHexByte(digits, byte));
}

// Every byte as its two digits, one after the other: "1B00FF".
inline std::string hexText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) appendHexByte(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace lumtor
