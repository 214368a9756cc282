#pragma once
// A serial port on a device server, reached over TCP with Telnet's COM-PORT-OPTION (RFC 2217):
// the program connects (it never listens), sets the server's line as it would its own, and is
// told of the connection's loss as of a pulled-out adapter. Every wait is bounded: the connect,
// the server's first words, its answer to the option, the acknowledgement of each speed. A server
// that refuses the option, or a plain TCP port that never speaks Telnet (nothing of Telnet is
// sent to it), is used at its own fixed speed. Each opening says once, for the log, which server
// it reached and which it is, a server that said nothing at all included.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/events/timer.h"
#include "core/network/com_port_client.h"
#include "core/platform/event_loop.h"
#include "core/platform/serial_device.h"
#include "portable/network_port_book.h"
#include "portable/tcp_socket.h"

namespace lumtor::portable {

struct NetworkWaits {
  std::chrono::milliseconds connect{3000};
  // For the server's first words, then for its answer to COM-PORT-OPTION; a plain TCP port
  // gives neither.
  std::chrono::milliseconds negotiation{1000};
  std::chrono::milliseconds speedAcknowledgement{2000};
};

class Rfc2217SerialDevice : public SerialDevice {
 public:
  Rfc2217SerialDevice(EventLoop& loop, NetworkPortBook& ports, NetworkWaits waits = {});
  Rfc2217SerialDevice(const Rfc2217SerialDevice&) = delete;
  Rfc2217SerialDevice& operator=(const Rfc2217SerialDevice&) = delete;
  ~Rfc2217SerialDevice() override;

  // A port name the book declares, or an address "rfc2217://host:port" itself.
  void open(const std::string& portName) override;
  void applyLineSettings(int bitsPerSecond) override;
  void watch(std::function<void()> onEvent) override;
  void watchPresence(std::function<void(const EDeviceGone&)> onGone) override;
  void watchNotes(std::function<void(const Bytes&)> onNote) override;
  void stopWatching() override;
  void close() noexcept override;
  std::size_t write(const Bytes& bytes, std::chrono::milliseconds timeout) override;
  std::size_t bytesWaiting() override;
  Bytes read(std::size_t maxCount) override;

  bool isOpen() const { return socket_ != kNoSocket; }
  bool isWatching() const { return watching_; }
  // How the open line is set: through the option, or fixed by the server.
  bool speedSettable() const { return mode_ == Mode::ComPort; }
  bool speedFixed() const override { return isOpen() && !speedSettable(); }
  bool serverSilent() const override { return isOpen() && !anythingHeard_; }

 private:
  // Listening: connected, the server's first words awaited before anything is sent.
  enum class Mode { Listening, ComPort, TelnetFixedSpeed, PlainTcp };
  void openAt(const std::string& portName, const NetworkAddress& address);
  SerialFailure failure(int error, int bitsPerSecond = 0) const;
  [[noreturn]] void failOpen(int error, const std::string& resolverProblem = {});
  // Takes what the socket holds into the input queue, answering the server; false once the
  // connection is lost.
  bool pull();
  // Pulls until `done` holds or `limit` runs out; false when it ran out or the connection went.
  bool pullUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Sends all of `bytes` within `limit`; returns how many went.
  std::size_t send(const Bytes& bytes, std::chrono::milliseconds limit);
  void socketReadable();
  // The connection is lost; `error` is the system's reason, 0 when the server closed it.
  void markGone(int error);
  void handEvent();
  // Runs from the loop: the holder's event for bytes already taken off the socket, the loss, the note.
  void deliver();
  void placeDelivery();
  EDeviceGone goneError(const char* step) const;
  // Which server the port is, and whether the program can set its line's speed.
  Bytes openingNote() const;

  EventLoop& loop_;
  NetworkPortBook& ports_;
  NetworkWaits waits_;
  SocketHandle socket_ = kNoSocket;
  std::unique_ptr<SocketWatch> socketWatch_;
  std::string portName_;
  NetworkAddress address_;
  SocketAddress socketAddress_;
  Mode mode_ = Mode::ComPort;
  ComPortClient client_;
  Bytes input_;
  bool watching_ = false;
  std::function<void()> onEvent_;
  std::function<void(const EDeviceGone&)> onGone_;
  std::function<void(const Bytes&)> onNote_;
  bool noteDue_ = false;
  bool eventDue_ = false;
  bool inEvent_ = false;  // the holder's event is running
  Bytes* heard_ = nullptr;  // while opening: the server's bytes as they came
  bool gone_ = false;
  int goneError_ = 0;        // the system's reason for the loss, 0 for a close by the server
  bool dropNoteDue_ = false;  // input was given up this opening, past what a reader can fall behind
  bool dropTold_ = false;
  bool lineSet_ = false;  // a speed of this opening has been acknowledged
  bool silent_ = false;   // the server said nothing within the wait for its first words
  bool anythingHeard_ = false;  // a byte came from the server in this opening
  Timer delivery_;
};

}  // namespace lumtor::portable
