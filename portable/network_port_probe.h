#pragma once
// Whether a device server takes a connection now, told without a word on its line: the connect is
// made and let go at once.
#include <chrono>
#include <string>

#include "core/network/network_address.h"

namespace lumtor::portable {

// Why the server at `address` cannot be reached within `limit`, in one sentence; "" when it
// accepts the connection.
std::string unreachableReason(const NetworkAddress& address, std::chrono::milliseconds limit);

}  // namespace lumtor::portable
