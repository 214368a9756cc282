#pragma once
// What a person types to the simulator, on its command line or at its prompt: terminal numbers
// and lists, keys with escapes, bytes in hexadecimal, and bytes shown back readably. Texts are
// UTF-8 and reach the device as Windows-1252 bytes; escapes give raw bytes.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/bytes.h"

namespace lumtor::sim {

// A decimal number of at most nine digits, no sign, not above `max`.
std::optional<long> decimalNumber(std::string_view text, long max);
// Without the blanks (and line ends) around it.
std::string_view trimmed(std::string_view text);
// The first word of `text` and the rest after the blanks that follow it.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text);

// "05", "1,2,7", "0-3,9", "all", "none" into terminal numbers 0 to 10.
std::optional<std::vector<int>> parseTerminalList(std::string_view text);
// A terminal number 0 to 10 (one or two digits).
std::optional<int> parseTerminal(std::string_view text);
// UTF-8 text with the escapes \r \n \t \b \e \\ \xHH into the bytes a keyboard sends.
std::optional<Bytes> parseKeys(std::string_view text);
// Hexadecimal bytes, two digits each, blanks between them allowed: "1B", "1B00FF", "1b 00".
std::optional<Bytes> parseHex(std::string_view text);
// Bytes shown readably: printable text as it is, others as the escapes above.
std::string showBytes(const Bytes& bytes);

}  // namespace lumtor::sim
