#include "linux/tcp_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumtor::linux_platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int status = 0;
  std::vector<SocketAddress> addresses;
};

// getaddrinfo cannot be bounded: it runs on a thread that may outlive the wait, holding only
// what it shares with it.
std::shared_ptr<Lookup> lookUp(const NetworkAddress& address) {
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host = address.host, port = std::to_string(address.port)] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    std::vector<SocketAddress> addresses;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
      SocketAddress one;
      std::memcpy(&one.storage, entry->ai_addr, entry->ai_addrlen);
      one.length = entry->ai_addrlen;
      addresses.push_back(one);
    }
    if (found) ::freeaddrinfo(found);
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->status = status;
    lookup->addresses = std::move(addresses);
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  return lookup;
}

int socketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

}  // namespace

int beginConnect(const SocketAddress& address) {
  const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 && errno != EINPROGRESS) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  // A switcher's answers are a few bytes each: they must not wait to be merged.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int connectProgress(int fd) {
  pollfd probe{fd, POLLOUT, 0};
  const int ready = ::poll(&probe, 1, 0);
  if (ready == 0) return 0;
  if (ready < 0) return -1;
  return socketError(fd) == 0 && (probe.revents & POLLOUT) ? 1 : -1;
}

Connection connectWithin(const NetworkAddress& address, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  Connection connection;
  std::shared_ptr<Lookup> lookup = lookUp(address);
  std::vector<SocketAddress> addresses;
  {
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
      connection.error = ETIMEDOUT;
      return connection;
    }
    if (lookup->status != 0) {
      connection.error = lookup->status == EAI_SYSTEM ? errno : ENOENT;
      if (lookup->status != EAI_SYSTEM) connection.resolverProblem = ::gai_strerror(lookup->status);
      return connection;
    }
    addresses = lookup->addresses;
  }
  connection.error = ENOENT;
  for (const SocketAddress& candidate : addresses) {
    const int fd = beginConnect(candidate);
    if (fd < 0) {
      connection.error = errno;
      continue;
    }
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd wait{fd, POLLOUT, 0};
      const int ready = left > 0 ? ::poll(&wait, 1, static_cast<int>(left)) : 0;
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0) {
        const int error = socketError(fd);
        if (error == 0) {
          connection.fd = fd;
          connection.error = 0;
          connection.address = candidate;
          return connection;
        }
        connection.error = error;
      } else {
        connection.error = ready == 0 ? ETIMEDOUT : errno;
      }
      ::close(fd);
      break;
    }
    if (connection.error == ETIMEDOUT) break;  // the time is spent
  }
  return connection;
}

}  // namespace lumtor::linux_platform
