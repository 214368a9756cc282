// The TCP sockets of portable/tcp_socket.h on POSIX.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "portable/tcp_socket.h"

namespace lumtor::portable {

Resolved resolve(const NetworkAddress& address) {
  Resolved resolved;
  const int status =
      lookUpAddresses<addrinfo>(address, AF_UNSPEC, SOCK_STREAM, ::getaddrinfo, ::freeaddrinfo, resolved.addresses);
  if (status != 0) {
    resolved.error = status == EAI_SYSTEM ? errno : ENOENT;
    if (status != EAI_SYSTEM) resolved.resolverProblem = ::gai_strerror(status);
  }
  return resolved;
}

SocketHandle beginConnect(const SocketAddress& address, int& error) {
  const auto* where = reinterpret_cast<const sockaddr*>(address.storage);
  const int fd = ::socket(where->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return kNoSocket;
  }
  if (::connect(fd, where, static_cast<socklen_t>(address.length)) != 0 && errno != EINPROGRESS) {
    error = errno;
    ::close(fd);
    return kNoSocket;
  }
  // A switcher's answers are a few bytes each: they must not wait to be merged.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int pendingError(SocketHandle socket) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

void closeSocket(SocketHandle socket) noexcept { ::close(static_cast<int>(socket)); }

bool waitFor(SocketHandle socket, Readiness readiness, int ms) {
  pollfd wait{static_cast<int>(socket), static_cast<short>(readiness == Readiness::Readable ? POLLIN : POLLOUT), 0};
  for (;;) {
    const int ready = ::poll(&wait, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

namespace {

long moved(ssize_t n, int& error) {
  if (n >= 0) return static_cast<long>(n);
  error = errno == EWOULDBLOCK ? EAGAIN : errno;
  return -1;
}

}  // namespace

long receiveSome(SocketHandle socket, char* into, std::size_t size, int& error) {
  ssize_t n;
  do n = ::recv(static_cast<int>(socket), into, size, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return moved(n, error);
}

long sendSome(SocketHandle socket, const char* bytes, std::size_t size, int& error) {
  ssize_t n;
  do n = ::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return moved(n, error);
}

}  // namespace lumtor::portable
