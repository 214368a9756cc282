#pragma once
// Where a network serial port is: "rfc2217://host:port", the host a name, an IPv4 address or an
// IPv6 address in brackets, the port 1 to 65535.
#include <optional>
#include <string>
#include <string_view>

namespace lumtor {

struct NetworkAddress {
  std::string host;  // without brackets
  int port = 0;
};

inline constexpr std::string_view kRfc2217Scheme = "rfc2217://";

// The address of a text "rfc2217://host:port" (the scheme in any letter case, blanks around the
// text ignored), or nothing when the text is no such address.
std::optional<NetworkAddress> parseNetworkAddress(std::string_view text);

// "host:port", an IPv6 host in brackets: how the address is shown and named in messages.
std::string shownAddress(const NetworkAddress& address);

}  // namespace lumtor
