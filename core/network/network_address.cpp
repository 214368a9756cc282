/*
 * Turns text into a checked host and port and back: parsing trims blanks, drops the scheme and one
 * closing slash, cuts at a colon and validates both halves before returning anything.
 */
#include "core/network/network_address.h"

#include "core/text/bytes.h"

namespace lumtor {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool validHost(std::string_view host, bool bracketed) {
  if (host.empty()) return false;
  for (char c : host) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c);
    const bool allowed = bracketed ? (letterOrDigit || c == ':' || c == '.' || c == '%') : (letterOrDigit || c == '-' || c == '.' || c == '_');
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

std::optional<NetworkAddress> parseNetworkAddress(std::string_view text) {
  text = trimmed(text);
  if (text.size() < kRfc2217Scheme.size() || upperAscii(text.substr(0, kRfc2217Scheme.size())) != upperAscii(kRfc2217Scheme)) {
    return std::nullopt;
  }
  text.remove_prefix(kRfc2217Scheme.size());
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  // The last colon is the cut because an IPv6 host has its own: "[::1]:4000" gives "::1" and 4000,
  // while without brackets validHost refuses the colons left in "::1".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) host = host.substr(1, host.size() - 2);
  // Five digits at most keep the number within 99999, so it cannot overflow before the range
  // check; "00080" passes as 80.
  if (!validHost(host, bracketed) || port.empty() || port.size() > 5) return std::nullopt;
  int number = 0;
  for (char c : port) {
    if (!isDigit(c)) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 65535) return std::nullopt;
  return NetworkAddress{std::string(host), number};
}

std::string shownAddress(const NetworkAddress& address) {
  // validHost lets a colon through only for a bracketed host, so a colon in a parsed host means
  // the brackets must return.
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace lumtor
