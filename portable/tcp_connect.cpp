#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "portable/tcp_socket.h"

namespace lumtor::portable {

namespace {

using Clock = std::chrono::steady_clock;

struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  Resolved resolved;
};

// The system's lookup cannot be bounded: it runs on a thread that may outlive the wait, holding
// only what it shares with it.
std::shared_ptr<Lookup> lookUp(const NetworkAddress& address) {
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, address] {
    Resolved resolved = resolve(address);
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->resolved = std::move(resolved);
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  return lookup;
}

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

class LoopWatch : public SocketWatch {
 public:
  LoopWatch(EventLoop& loop, int socket, std::function<void()> onReadable) : loop_(loop), socket_(socket) {
    loop_.watchReadable(socket_, std::move(onReadable));
  }
  ~LoopWatch() override { loop_.unwatch(socket_); }

 private:
  EventLoop& loop_;
  int socket_;
};

}  // namespace

std::unique_ptr<SocketWatch> watchReadable(EventLoop& loop, SocketHandle socket, std::function<void()> onReadable) {
  // A Windows socket is a handle, and handles keep to 32 bits so that 32- and 64-bit programs
  // can share them: it fits the loop's descriptor.
  return std::make_unique<LoopWatch>(loop, static_cast<int>(socket), std::move(onReadable));
}

int connectProgress(SocketHandle socket) {
  if (!waitFor(socket, Readiness::Writable, 0)) return 0;
  return pendingError(socket) == 0 ? 1 : -1;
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
    if (lookup->resolved.error != 0) {
      connection.error = lookup->resolved.error;
      connection.resolverProblem = lookup->resolved.resolverProblem;
      return connection;
    }
    addresses = lookup->resolved.addresses;
  }
  connection.error = ENOENT;
  for (const SocketAddress& candidate : addresses) {
    const SocketHandle socket = beginConnect(candidate, connection.error);
    if (socket == kNoSocket) continue;
    const int left = millisecondsLeft(deadline);
    if (left > 0 && waitFor(socket, Readiness::Writable, left)) {
      connection.error = pendingError(socket);
      if (connection.error == 0) {
        connection.socket = socket;
        connection.address = candidate;
        return connection;
      }
    } else {
      connection.error = ETIMEDOUT;
    }
    closeSocket(socket);
    if (connection.error == ETIMEDOUT) break;  // the time is spent
  }
  return connection;
}

}  // namespace lumtor::portable
