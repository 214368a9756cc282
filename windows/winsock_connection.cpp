// The TCP sockets of portable/tcp_socket.h on Winsock. Winsock's error numbers become the errno
// values the POSIX side gives for the same failures, so that both tell them in the same words.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cerrno>

#include "portable/tcp_socket.h"

namespace lumtor::portable {

namespace {

// Winsock is started once, on first use, and left to the process's end: a name lookup may still
// run on its own thread then.
void startWinsock() {
  static const int started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  (void)started;
}

int errnoOf(int winsockError) {
  switch (winsockError) {
    case 0: return 0;
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
    case WSAEALREADY: return EAGAIN;
    case WSAECONNREFUSED: return ECONNREFUSED;
    case WSAETIMEDOUT: return ETIMEDOUT;
    case WSAEHOSTUNREACH:
    case WSAEHOSTDOWN: return EHOSTUNREACH;
    case WSAENETUNREACH:
    case WSAENETDOWN: return ENETUNREACH;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAESHUTDOWN: return ECONNRESET;
    case WSAEACCES: return EACCES;
    case WSAEINVAL:
    case WSAEFAULT:
    case WSAEAFNOSUPPORT: return EINVAL;
    case WSAENOTSOCK: return EBADF;
    case WSAEMFILE: return EMFILE;
    case WSAENOBUFS: return ENOMEM;
    default: return EIO;
  }
}

int lastError() { return errnoOf(::WSAGetLastError()); }

// The lookup's failures in the words the C library of Linux gives them.
std::string resolverWords(int status) {
  switch (status) {
    case WSAHOST_NOT_FOUND: return "Name or service not known";
    case WSATRY_AGAIN: return "Temporary failure in name resolution";
    case WSANO_RECOVERY: return "Non-recoverable failure in name resolution";
    case WSANO_DATA: return "No address associated with hostname";
    case WSAEAFNOSUPPORT: return "ai_family not supported";
    case WSATYPE_NOT_FOUND: return "Servname not supported for ai_socktype";
    case WSA_NOT_ENOUGH_MEMORY: return "Memory allocation failure";
    default: return "Unknown error";
  }
}

SOCKET native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

}  // namespace

Resolved resolve(const NetworkAddress& address) {
  startWinsock();
  Resolved resolved;
  const int status =
      lookUpAddresses<addrinfo>(address, AF_UNSPEC, SOCK_STREAM, ::getaddrinfo, ::freeaddrinfo, resolved.addresses);
  if (status != 0) {
    resolved.error = ENOENT;
    resolved.resolverProblem = resolverWords(status);
  }
  return resolved;
}

SocketHandle beginConnect(const SocketAddress& address, int& error) {
  startWinsock();
  const auto* where = reinterpret_cast<const sockaddr*>(address.storage);
  const SOCKET socket = ::socket(where->sa_family, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    error = lastError();
    return kNoSocket;
  }
  // Programs that this one starts (Notepad, Explorer) must not hold the connection.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  u_long nonBlocking = 1;
  if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0 ||
      (::connect(socket, where, address.length) != 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)) {
    error = lastError();
    ::closesocket(socket);
    return kNoSocket;
  }
  // A switcher's answers are a few bytes each: they must not wait to be merged.
  const BOOL on = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return static_cast<SocketHandle>(socket);
}

int pendingError(SocketHandle socket) {
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
    return lastError();
  }
  return errnoOf(error);
}

void closeSocket(SocketHandle socket) noexcept { ::closesocket(native(socket)); }

bool waitFor(SocketHandle socket, Readiness readiness, int ms) {
  // select, not WSAPoll: WSAPoll of older Windows never tells a connect that failed.
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(native(socket), &ready);
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(native(socket), &failed);
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  const bool readable = readiness == Readiness::Readable;
  return ::select(0, readable ? &ready : nullptr, readable ? nullptr : &ready, &failed, &limit) > 0;
}

long receiveSome(SocketHandle socket, char* into, std::size_t size, int& error) {
  const int n = ::recv(native(socket), into, static_cast<int>(size), 0);
  if (n >= 0) return n;
  error = lastError();
  return -1;
}

long sendSome(SocketHandle socket, const char* bytes, std::size_t size, int& error) {
  const int n = ::send(native(socket), bytes, static_cast<int>(size), 0);
  if (n >= 0) return n;
  error = lastError();
  return -1;
}

}  // namespace lumtor::portable
