#pragma once
// A byte as two upper-case hexadecimal digits, as the grid and the session record show bytes.
#include <string>

namespace lumtor {

inline void appendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace lumtor
