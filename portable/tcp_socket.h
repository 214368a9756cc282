#pragma once
// TCP sockets to a serial device server, the same calls on both platforms: POSIX sockets
// (linux/tcp_connection.cpp) and Winsock (windows/winsock_connection.cpp) implement them. Every
// failure is told as an errno value (ECONNREFUSED, ETIMEDOUT, ...), as the serial layers keep
// their failures, so that the texts come out the same. Nothing here blocks for longer than asked.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/network/network_address.h"
#include "core/platform/event_loop.h"

namespace lumtor::portable {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// A socket address as the system holds it (a sockaddr_storage).
struct SocketAddress {
  alignas(8) unsigned char storage[128]{};
  int length = 0;
};

struct Connection {
  SocketHandle socket = kNoSocket;  // non-blocking, not inherited; kNoSocket when it failed
  int error = 0;                    // errno of the failure: ECONNREFUSED, ETIMEDOUT, EHOSTUNREACH...
  std::string resolverProblem;      // the lookup's own words when the host is not known
  SocketAddress address;            // where it connected
};

// Looks the host up and tries each of its addresses in turn, all within `limit`.
Connection connectWithin(const NetworkAddress& address, std::chrono::milliseconds limit);
// Where a connect begun with beginConnect stands: 1 connected, 0 still under way, -1 failed.
int connectProgress(SocketHandle socket);

// What the platforms give.

struct Resolved {
  std::vector<SocketAddress> addresses;
  int error = 0;                // errno when the lookup failed
  std::string resolverProblem;  // the lookup's own words for a host it does not know
};
// The host's addresses; blocks for as long as the system's lookup takes.
Resolved resolve(const NetworkAddress& address);

// The system's getaddrinfo, which both platforms have, for a stream socket to `address` of any
// family: its status, and when it is 0 the addresses found.
template <class AddressInfo, class GetAddressInfo, class FreeAddressInfo>
int lookUpAddresses(const NetworkAddress& address, int anyFamily, int streamType, GetAddressInfo getAddressInfo,
                    FreeAddressInfo freeAddressInfo, std::vector<SocketAddress>& addresses) {
  AddressInfo hints{};
  hints.ai_family = anyFamily;
  hints.ai_socktype = streamType;
  AddressInfo* found = nullptr;
  const int status = getAddressInfo(address.host.c_str(), std::to_string(address.port).c_str(), &hints, &found);
  if (status != 0) return status;
  for (const AddressInfo* entry = found; entry; entry = entry->ai_next) {
    SocketAddress one;
    std::memcpy(one.storage, entry->ai_addr, entry->ai_addrlen);
    one.length = static_cast<int>(entry->ai_addrlen);
    addresses.push_back(one);
  }
  freeAddressInfo(found);
  return 0;
}

// A connect to `address` begun and not waited for: the socket, or kNoSocket with `error`.
SocketHandle beginConnect(const SocketAddress& address, int& error);
// The errno of a connect that failed, 0 while none did.
int pendingError(SocketHandle socket);
void closeSocket(SocketHandle socket) noexcept;

enum class Readiness { Readable, Writable };
// Whether the socket became readable (or writable) within `ms`; a failed or closed socket counts
// as ready, so that the next call meets its failure.
bool waitFor(SocketHandle socket, Readiness readiness, int ms);

// > 0: the bytes moved; 0 (receive only): the far end closed; < 0: nothing moved, `error` being
// EAGAIN when the socket has nothing (or no room) now, else the failure.
long receiveSome(SocketHandle socket, char* into, std::size_t size, int& error);
long sendSome(SocketHandle socket, const char* bytes, std::size_t size, int& error);

// Calls `onReadable` from `loop` (its watchReadable) each time data or the far end's close
// waits on `socket`, until the watch is destroyed (which may happen from inside `onReadable`).
class SocketWatch {
 public:
  virtual ~SocketWatch() = default;
};
std::unique_ptr<SocketWatch> watchReadable(EventLoop& loop, SocketHandle socket, std::function<void()> onReadable);

}  // namespace lumtor::portable
