#pragma once
// The Win32 serial device on COM7, which Wine links to a pseudo-terminal whose master end
// tests/windows/far_line.py holds: the test steers that far side over a local connection named
// by LUMTOR_FAR_LINE. Each harness is one connection and one fresh far side. The network port
// reaches the same far side through ser2net on the Linux side, over Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "portable/network_port_book.h"
#include "portable/rfc2217_serial_device.h"
#include "windows/win32_event_loop.h"
#include "windows/win32_serial_device.h"

namespace lumtor::doubles {

class FarLineConnection {
 public:
  FarLineConnection() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("no Winsock");
    const char* address = std::getenv("LUMTOR_FAR_LINE");
    if (!address) throw std::runtime_error("LUMTOR_FAR_LINE is not set: run under tests/windows/far_line.py");
    std::string text(address);
    const std::size_t colon = text.rfind(':');
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = ::htons(static_cast<u_short>(std::stoi(text.substr(colon + 1))));
    ::inet_pton(AF_INET, text.substr(0, colon).c_str(), &peer.sin_addr);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET || ::connect(socket_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
      throw std::runtime_error("the far line does not answer at " + text);
    }
    ask("received");  // the far side is linked once it has answered
  }
  FarLineConnection(const FarLineConnection&) = delete;
  FarLineConnection& operator=(const FarLineConnection&) = delete;
  ~FarLineConnection() {
    ::closesocket(socket_);
    ::WSACleanup();
  }

  std::string ask(const std::string& request) {
    const std::string line = request + "\n";
    if (::send(socket_, line.data(), static_cast<int>(line.size()), 0) != static_cast<int>(line.size())) {
      throw std::runtime_error("the far line went away");
    }
    std::string answer;
    char c = 0;
    while (::recv(socket_, &c, 1, 0) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

inline std::string hexOf(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

inline Bytes bytesOfHex(const std::string& hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// A device on the loop of Windows whose far side far_line.py holds.
class FarLineHarness : public SerialHarness {
 public:
  EventLoop& loop() override { return winLoop; }
  void farSends(const Bytes& bytes) override { farSide.ask("send " + hexOf(bytes)); }
  Bytes farReceived() override {
    received += bytesOfHex(farSide.ask("received"));
    return received;
  }
  int farSeesSpeed() override { return std::stoi(farSide.ask("speed")); }
  void farHangsUp() override { farSide.ask("hangup"); }
  void unplug() override { farSide.ask("unplug"); }
  void plugBackIn() override {
    farSide.ask("plug");
    received.clear();
  }
  // What the far side sent reaches Wine's side of the line a moment after it was sent; the
  // device takes it in only on the loop.
  void letArrive(std::size_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
  bool runUntil(const std::function<bool()>& done, int limitMs) override { return winLoop.runUntil(done, limitMs); }
  void runFor(int ms) override { winLoop.runFor(ms); }

  FarLineConnection farSide;
  windows_platform::Win32EventLoop winLoop;
  Bytes received;
};

class Win32ComHarness : public FarLineHarness {
 public:
  SerialDevice& device() override { return win32; }
  bool deviceWatching() const override { return win32.isWatching(); }

  windows_platform::Win32SerialDevice win32{winLoop};
};

// The far side's line served by ser2net as an RFC 2217 port, declared as COM7: the adapter
// pulled out is the server stopped, whose port then refuses connections.
class Rfc2217Harness : public FarLineHarness {
 public:
  SerialDevice& device() override { return network; }
  int unpluggedOpenError() const override { return ECONNREFUSED; }
  bool deviceWatching() const override { return network.isWatching(); }

  const int port = std::stoi(farSide.ask("serve"));
  portable::NetworkPortBook book{{{"COM7", {"127.0.0.1", port}}}};
  portable::Rfc2217SerialDevice network{winLoop, book};
};

enum class DeviceKind { Fake, Win32Com, Rfc2217 };

inline std::unique_ptr<SerialHarness> makeHarness(DeviceKind kind) {
  if (kind == DeviceKind::Fake) return std::make_unique<FakeHarness>();
  if (kind == DeviceKind::Rfc2217) return std::make_unique<Rfc2217Harness>();
  return std::make_unique<Win32ComHarness>();
}

inline const DeviceKind kDeviceKinds[] = {DeviceKind::Fake, DeviceKind::Win32Com, DeviceKind::Rfc2217};

inline std::string kindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Fake: return "Fake";
    case DeviceKind::Win32Com: return "Win32ComThroughWine";
    case DeviceKind::Rfc2217: return "Rfc2217ThroughWinsockAndSer2net";
  }
  return "";
}
inline void PrintTo(DeviceKind kind, std::ostream* out) { *out << kindName(kind); }

}  // namespace lumtor::doubles
