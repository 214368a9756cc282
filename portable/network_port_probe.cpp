/*
 * Tries one connect and lets the socket go at once, then turns the outcome into an empty string or
 * a sentence that names the server.
 */
#include "portable/network_port_probe.h"

#include <cerrno>
#include <system_error>

#include "portable/tcp_socket.h"

namespace lumtor::portable {

std::string unreachableReason(const NetworkAddress& address, std::chrono::milliseconds limit) {
  const Connection connection = connectWithin(address, limit);
  if (connection.socket != kNoSocket) {
    closeSocket(connection.socket);
    return {};
  }
  const std::string server = "its server " + shownAddress(address);
  // The lookup's problem comes as text of its own, so it is told before the error number is looked
  // at.
  if (!connection.resolverProblem.empty()) return server + " is not known on the network (" + connection.resolverProblem + ")";
  switch (connection.error) {
    case ECONNREFUSED: return server + " refused the connection";
    case ETIMEDOUT: return server + " did not answer within " + std::to_string(limit.count()) + " ms";
    default: break;
  }
  return server + " cannot be reached: " + std::generic_category().message(connection.error);
}

}  // namespace lumtor::portable
