#pragma once
// TCP connections to a serial device server, never waited for longer than asked: the name
// lookup runs on a thread of its own and the connect is not blocking.
#include <sys/socket.h>

#include <chrono>
#include <string>

#include "core/network/network_address.h"

namespace lumtor::linux_platform {

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

struct Connection {
  int fd = -1;                  // non-blocking, close-on-exec; -1 when it failed
  int error = 0;                // errno of the failure: ECONNREFUSED, ETIMEDOUT, EHOSTUNREACH...
  std::string resolverProblem;  // the lookup's own words when the host is not known
  SocketAddress address;        // where it connected
};

// Looks the host up and tries each of its addresses in turn, all within `limit`.
Connection connectWithin(const NetworkAddress& address, std::chrono::milliseconds limit);

// A connect to `address` begun and not waited for: the socket, or -1.
int beginConnect(const SocketAddress& address);
// Where a connect begun stands: 1 connected, 0 still under way, -1 failed.
int connectProgress(int fd);

}  // namespace lumtor::linux_platform
