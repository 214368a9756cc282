/*
 * Turns typed text into numbers, terminal lists and raw bytes, and bytes back into readable text.
 * The parsers take all of their input or none: one bad character or number makes the whole result
 * nullopt, so a caller never gets half a list. Number parsing narrows in steps, from a terminal
 * list through its single terminals to decimalNumber. The string_view results point into the
 * caller's text and must not outlive it.
 */
#include "sim/model/text_input.h"

#include "core/text/hex.h"
#include "sim/model/switcher_model.h"

namespace lumtor::sim {
namespace {

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Keeps empty parts, so "1,,2" gives three and an empty text gives one. parseTerminalList relies
// on this to refuse a stray comma, since an empty part is no number.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<long> decimalNumber(std::string_view text, long max) {
  // The digit check keeps std::stol from throwing on a non-number, and nine digits, at most
  // 999999999, fit even a 32-bit long. Leading zeros count towards the nine.
  if (!allDigits(text) || text.size() > 9) return std::nullopt;
  long value = std::stol(std::string(text));
  if (value > max) return std::nullopt;
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
  text = trimmed(text);
  std::size_t end = text.find_first_of(" \t");
  if (end == std::string_view::npos) return {text, {}};
  std::string_view rest = text.substr(end);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return {text.substr(0, end), rest};
}

std::optional<int> parseTerminal(std::string_view text) {
  text = trimmed(text);
  if (text.size() > 2) return std::nullopt;
  auto value = decimalNumber(text, kTerminalCount - 1);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::vector<int>> parseTerminalList(std::string_view text) {
  text = trimmed(text);
  std::vector<int> terminals;
  if (text == "all") {
    for (int t = 0; t < kTerminalCount; ++t) terminals.push_back(t);
    return terminals;
  }
  if (text == "none") return terminals;
  for (std::string_view part : split(text, ',')) {
    // "0-3" gives 0, 1, 2, 3. Without a dash, first and last are the same number; a second dash
    // lands in the last part and fails the digit check. Repeated terminals stay repeated, in the
    // order typed.
    std::size_t dash = part.find('-');
    auto first = parseTerminal(part.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : parseTerminal(part.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    for (int t = *first; t <= *last; ++t) terminals.push_back(t);
  }
  return terminals;
}

std::optional<Bytes> parseKeys(std::string_view text) {
  Bytes out;
  std::string literal;  // UTF-8 waiting to be converted
  auto flush = [&] {
    out += utf8ToCp1252(literal);
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      literal += text[i];
      continue;
    }
    // Text before the escape goes out first to keep the order. Converting whole runs also keeps
    // the bytes of a multi-byte character together.
    flush();
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\x08'; break;
      case 'e': out += '\x1B'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexDigit(text[i + 1]);
        int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Leaves i on the second digit, and the loop's own step moves past it. "\x41" gives 4 * 16
        // + 1 = 65.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  flush();
  return out;
}

std::optional<Bytes> parseHex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (high >= 0) return std::nullopt;  // a digit alone
      continue;
    }
    int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      out += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  // Refuses an odd digit at the end, and also an empty text, which parseKeys accepts.
  if (high >= 0 || out.empty()) return std::nullopt;
  return out;
}

std::string showBytes(const Bytes& bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
    // control characters.
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '\x08': out += "\\b"; continue;
      case '\x1B': out += "\\e"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      appendHexByte(out, b);
    } else {
      out += cp1252ToUtf8(Bytes(1, c));
    }
  }
  return out;
}

}  // namespace lumtor::sim
