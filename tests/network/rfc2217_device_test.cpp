// The network serial port against the real ser2net in front of lumtor-sim, and against servers
// that misbehave: what the switcher sees and answers, and what the technician is told.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/network/com_port_client.h"
#include "core/network/telnet_codec.h"
#include "portable/network_port_book.h"
#include "portable/network_port_source.h"
#include "portable/rfc2217_serial_device.h"
#include "ser2net_process.h"
#include "testing/poll_event_loop.h"
#include "testing/recording_platform.h"
#include "tests/sim/sim_process.h"

namespace lumtor::doubles {
namespace {

using namespace std::chrono_literals;
using portable::NetworkPortBook;
using portable::Rfc2217SerialDevice;

const char* const kBanner = "Comutadora Morvane";

// lumtor-sim on a pseudo-terminal, ser2net in front of it, and the port declared as COM20.
struct SwitcherBehindServer {
  explicit SwitcherBehindServer(std::vector<std::string> simulatorOptions,
                                Ser2netProcess::Kind kind = Ser2netProcess::Kind::Rfc2217) {
    std::vector<std::string> args = {"--prefix", folder / "prefix", "--com", "7"};
    args.insert(args.end(), simulatorOptions.begin(), simulatorOptions.end());
    simulator = std::make_unique<SimProcess>(args);
    device = simulatorDevice(simulator->firstLine());
    server = std::make_unique<Ser2netProcess>(device, kind);
    book = std::make_unique<NetworkPortBook>(
        std::vector<DeclaredNetworkPort>{{"COM20", *parseNetworkAddress(server->address())}});
    port = std::make_unique<Rfc2217SerialDevice>(loop, *book, portable::NetworkWaits{1000ms, 500ms, 1000ms});
  }

  void openAndCollect(int speed) {
    port->open("COM20");
    port->applyLineSettings(speed);
    // As the port object does: a failed count ends the notifications, the loss is told apart.
    port->watch([this] {
      try {
        collected += port->read(port->bytesWaiting());
      } catch (const EComPort&) {
        port->stopWatching();
      }
    });
  }
  bool answered(const std::string& text, int limitMs = 1500) {
    return loop.runUntil([&] { return collected.find(text) != Bytes::npos; }, limitMs);
  }

  TempFolder folder;
  std::unique_ptr<SimProcess> simulator;
  std::string device;
  std::unique_ptr<Ser2netProcess> server;
  PollEventLoop loop;
  std::unique_ptr<NetworkPortBook> book;
  std::unique_ptr<Rfc2217SerialDevice> port;
  Bytes collected;
};

// The switcher answers only at its own speed: an answer shows that ser2net set the line so.
TEST(NetworkPortThroughSer2net, EachOfTheFourSpeedsIsSetOnTheSwitchersLine) {
  for (int speed : {115200, 57600, 38400, 230400}) {
    SCOPED_TRACE(speed);
    SwitcherBehindServer rig({"--baud", std::to_string(speed)});
    ASSERT_TRUE(rig.server->running()) << "ser2net did not start";
    const int wrong = speed == 115200 ? 57600 : 115200;
    rig.openAndCollect(wrong);
    std::vector<Bytes> notes;
    rig.port->watchNotes([&](const Bytes& note) { notes.push_back(note); });
    EXPECT_EQ(rig.port->write("V", 1000ms), 1u);
    rig.loop.runFor(300);
    EXPECT_EQ(rig.collected, "") << "answered at " << wrong;

    rig.port->applyLineSettings(speed);
    EXPECT_EQ(rig.port->write("V", 1000ms), 1u);
    EXPECT_TRUE(rig.answered(kBanner)) << rig.collected;
    EXPECT_TRUE(rig.port->speedSettable());
    EXPECT_EQ(notes, std::vector<Bytes>{"Porta de rede " + rig.server->address().substr(10) +
                                        " (RFC 2217): o programa muda a velocidade da linha pelo servidor."_cp});
    rig.port->close();
  }
}

// An echoing adapter sends back every byte as written: what comes back is what the switcher got.
TEST(NetworkPortThroughSer2net, The0xFFByteCrossesOnceInEachDirection) {
  SwitcherBehindServer rig({"--echo", "--silent"});
  rig.openAndCollect(115200);
  const Bytes sent("\xFF\x01\xFF\xFF\r\0\xFFz", 8);
  EXPECT_EQ(rig.port->write(sent, 1000ms), sent.size());
  EXPECT_TRUE(rig.loop.runUntil([&] { return rig.collected.size() >= sent.size(); }, 1500));
  rig.loop.runFor(100);
  EXPECT_EQ(rig.collected, sent);
}

TEST(NetworkPortThroughSer2net, APlainTcpPortIsUsedAtItsFixedSpeedAndSaidOnce) {
  SwitcherBehindServer rig({"--baud", "115200"}, Ser2netProcess::Kind::PlainTcp);
  std::vector<Bytes> notes;
  rig.openAndCollect(57600);
  rig.port->watchNotes([&](const Bytes& note) { notes.push_back(note); });
  EXPECT_FALSE(rig.port->speedSettable());
  rig.port->applyLineSettings(38400);  // changes nothing, fails nothing
  EXPECT_EQ(rig.port->write("V", 1000ms), 1u);
  EXPECT_TRUE(rig.answered(kBanner)) << rig.collected;
  rig.loop.runFor(100);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("Porta de rede " + rig.server->address().substr(10)), Bytes::npos) << notes[0];
  EXPECT_NE(notes[0].find("não pode mudar a velocidade"_cp), Bytes::npos) << notes[0];
}

// ser2net serves one client at a time: a second is told, as a port held by another program.
TEST(NetworkPortThroughSer2net, APortInUseByAnotherClientIsToldSo) {
  SwitcherBehindServer rig({});
  rig.openAndCollect(115200);
  Rfc2217SerialDevice second(rig.loop, *rig.book);
  try {
    // As the port object opens: the line's settings follow at once.
    second.open("COM20");
    second.applyLineSettings(115200);
    ADD_FAILURE() << "a second client opened the port";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.linuxError(), EBUSY);
    EXPECT_NE(error.advice().find("está em uso por outro cliente"_cp), Bytes::npos) << error.advice();
  }
  EXPECT_EQ(rig.port->write("V", 1000ms), 1u);
  EXPECT_TRUE(rig.answered(kBanner)) << "the first client lost the port";
}

// As an adapter pulled out and plugged in again: the loss is told once, the port leaves the
// list, and it is listed again once its server accepts connections.
TEST(NetworkPortThroughSer2net, AServerThatStopsIsALostAdapterToldOnceAndListedAgainWhenItAccepts) {
  SwitcherBehindServer rig({});
  FakePortSource local;
  portable::NetworkPortSource ports(local, *rig.book);
  auto listed = [&] {
    std::vector<std::string> names;
    for (const SerialPortEntry& entry : ports.listPorts()) names.push_back(entry.portName + " " + entry.networkAddress);
    return names;
  };
  const std::string entry = "COM20 " + rig.server->address().substr(10);
  EXPECT_EQ(listed(), std::vector<std::string>{entry});

  rig.openAndCollect(115200);
  std::vector<std::string> losses;
  rig.port->watchPresence([&](const EDeviceGone& gone) {
    losses.push_back(gone.devicePath());
    EXPECT_EQ(gone.windowsError(), 1167);
    EXPECT_NE(gone.advice().find("a conexão com o servidor 127.0.0.1"_cp), Bytes::npos) << gone.advice();
  });
  rig.server->stop();
  EXPECT_TRUE(rig.loop.runUntil([&] { return !losses.empty(); }, 1000));
  rig.loop.runFor(200);
  EXPECT_EQ(losses, std::vector<std::string>{rig.server->address().substr(10)});
  EXPECT_THROW(rig.port->write("V", 100ms), EDeviceGone);
  EXPECT_THROW(rig.port->applyLineSettings(57600), EDeviceGone);
  rig.port->close();
  EXPECT_EQ(listed(), std::vector<std::string>{});
  EXPECT_EQ(listed(), std::vector<std::string>{}) << "listed while nothing accepts";

  rig.server->start();
  ASSERT_TRUE(rig.server->running());
  EXPECT_TRUE(rig.loop.runUntil([&] { return listed() == std::vector<std::string>{entry}; }, 1000));
  rig.openAndCollect(115200);
  EXPECT_EQ(rig.port->write("V", 1000ms), 1u);
  EXPECT_TRUE(rig.answered(kBanner)) << rig.collected;
}

// A socket listening on 127.0.0.1 at a port of its own; `port` gets the port.
int listenOnLoopback(int backlog, int& port, sockaddr_in& address) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, backlog);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// A listening socket whose queue of connections is full and never taken: a further connect
// gets no answer at all, as from a server switched off behind a router that drops its packets.
class FullListener {
 public:
  FullListener() {
    sockaddr_in address{};
    listener_ = listenOnLoopback(0, port_, address);
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    std::this_thread::sleep_for(50ms);  // the handshakes of the fillers end
  }
  ~FullListener() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int fillers_[2] = {-1, -1};
  int port_ = 0;
};

// What the technician reads when the port cannot be reached, with the server's name in it.
TEST(NetworkPortFaults, AnUnknownHostARefusedPortAndASilentAddressAreToldWithTheServer) {
  const int closedPort = freeLocalPort();
  FullListener silent;
  const struct {
    const char* name;
    std::string address;
    std::vector<int> errors;
    const char* reason;
    std::chrono::milliseconds connectWait = 400ms;
  } cases[] = {
            // The name server's answer may take a moment: the program's own wait.
      {"unknown host", "rfc2217://no-such-switcher.invalid:2001", {ENOENT}, "o nome no-such-switcher.invalid não é conhecido na rede",
       3000ms},
      {"refused", "rfc2217://127.0.0.1:" + std::to_string(closedPort), {ECONNREFUSED},
       "recusou a conexão: nada atende nessa porta"},
      {"no answer", "rfc2217://127.0.0.1:" + std::to_string(silent.port()), {ETIMEDOUT}, "não respondeu a tempo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PollEventLoop loop;
    NetworkPortBook book({{"COM20", *parseNetworkAddress(c.address)}});
    Rfc2217SerialDevice port(loop, book, portable::NetworkWaits{c.connectWait, 400ms, 400ms});
    try {
      port.open("com20");
      ADD_FAILURE() << "opened";
    } catch (const EComPort& error) {
      EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), error.linuxError()), c.errors.end()) << error.linuxError();
      EXPECT_EQ(std::string(error.what()).rfind("Unable to open com port (win error code: ", 0), 0u) << error.what();
      EXPECT_NE(error.advice().find(utf8ToCp1252(c.reason)), Bytes::npos) << error.advice();
      EXPECT_NE(error.advice().find("Dispositivo: porta de rede "_cp), Bytes::npos) << error.advice();
    }
    EXPECT_FALSE(port.isOpen());
    EXPECT_THROW(port.write("V", 100ms), EComPort);
  }
}

// A server of the test's own, answering as told: it takes up COM-PORT-OPTION (or refuses it),
// acknowledges each speed after a delay, with another speed, or never, and answers nothing else
// (SET-CONTROL included). It notes whether data came before it had acknowledged the speed.
class ScriptedServer {
 public:
  enum class Speed { AcknowledgedLate, AnsweredWithAnother, NeverAnswered };

  ScriptedServer(bool takesComPort, Speed speed) {
    sockaddr_in address{};
    listener_ = listenOnLoopback(1, port_, address);
    thread_ = std::thread([this, takesComPort, speed] { serve(takesComPort, speed); });
  }
  ~ScriptedServer() { finish(); }
  int port() const { return port_; }
  // Waits for the client to have gone; what it saw is then complete.
  void finish() {
    if (!thread_.joinable()) return;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  bool dataBeforeAcknowledgement() const { return dataBeforeAcknowledgement_; }
  const Bytes& dataAfterAcknowledgement() const { return dataAfterAcknowledgement_; }

 private:
  void serve(bool takesComPort, Speed speed) {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const Bytes answer = telnet::negotiation(takesComPort ? telnet::kDo : telnet::kDont, telnet::kComPortOption);
    ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    ComPortClient reader;  // the framing is the same both ways: it gives the client's data
    Bytes stream;
    bool acknowledged = false;
    auto take = [&](int flags) {
      char chunk[256];
      const ssize_t n = ::recv(client, chunk, sizeof chunk, flags);
      if (n <= 0) return n == 0 ? false : flags != 0;
      stream.append(chunk, static_cast<std::size_t>(n));
      const Bytes data = reader.receive(std::string_view(chunk, static_cast<std::size_t>(n)));
      if (acknowledged) {
        dataAfterAcknowledgement_ += data;
      } else {
        dataBeforeAcknowledgement_ = dataBeforeAcknowledgement_ || !data.empty();
      }
      return true;
    };
    while (take(0)) {
      const std::size_t request = stream.find(Bytes("\xFF\xFA\x2C\x01", 4));
      if (acknowledged || speed == Speed::NeverAnswered || request == Bytes::npos || stream.size() < request + 10) continue;
      // Time enough for a client that does not wait to send; whatever it sent counts as early.
      std::this_thread::sleep_for(200ms);
      take(MSG_DONTWAIT);
      Bytes value = stream.substr(request + 4, 4);
      if (speed == Speed::AnsweredWithAnother) value = Bytes("\x00\x00\x25\x80", 4);  // 9600
      const Bytes reply = Bytes("\xFF\xFA\x2C\x65", 4) + value + Bytes("\xFF\xF0", 2);
      ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      acknowledged = true;
    }
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  bool dataBeforeAcknowledgement_ = false;
  Bytes dataAfterAcknowledgement_;
};

// What the speed's answer makes of a speed change, and what goes out before it.
TEST(NetworkPortServers, ASpeedIsAwaitedAloneAndItsSilenceOrRefusalIsToldInTime) {
  const struct {
    const char* name;
    bool takesComPort;
    ScriptedServer::Speed speed;
    int error;  // 0: the speed is in force
    const char* advice;
  } cases[] = {
      {"acknowledged late, SET-CONTROL never", true, ScriptedServer::Speed::AcknowledgedLate, 0, nullptr},
      {"never acknowledged", true, ScriptedServer::Speed::NeverAnswered, ETIMEDOUT,
       "não confirmou a velocidade de 57600 bit/s a tempo"},
      {"answered with another speed", true, ScriptedServer::Speed::AnsweredWithAnother, EINVAL,
       "não aceita a velocidade de 57600 bit/s"},
      {"COM-PORT refused", false, ScriptedServer::Speed::NeverAnswered, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> notes;
    ScriptedServer server(c.takesComPort, c.speed);
    {
      PollEventLoop loop;
      NetworkPortBook book({{"COM20", {"127.0.0.1", server.port()}}});
      Rfc2217SerialDevice port(loop, book, portable::NetworkWaits{1000ms, 1000ms, 600ms});
      port.open("COM20");
      port.watchNotes([&](const Bytes& note) { notes.push_back(note); });
      EXPECT_EQ(port.speedSettable(), c.takesComPort);
      try {
        port.applyLineSettings(57600);
        EXPECT_EQ(c.error, 0) << "no failure";
        EXPECT_EQ(port.write(Bytes("V\xFF", 2), 1000ms), 2u);
      } catch (const EComPort& error) {
        EXPECT_EQ(error.linuxError(), c.error);
        EXPECT_EQ(std::string(error.what()).rfind("Unable to apply the line settings (win error code: ", 0), 0u);
        EXPECT_NE(error.advice().find(utf8ToCp1252(c.advice)), Bytes::npos) << error.advice();
      }
      loop.runFor(50);
      port.close();
    }
    server.finish();
    if (c.takesComPort) {
      // A refused option leaves no speed to wait for: the bytes go at once.
      EXPECT_FALSE(server.dataBeforeAcknowledgement());
      EXPECT_EQ(server.dataAfterAcknowledgement(), c.error == 0 ? Bytes("V\xFF", 2) : Bytes());
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(c.takesComPort ? "(RFC 2217)" : "não aceita a opção COM-PORT"_cp), Bytes::npos) << notes[0];
  }
}

}  // namespace
}  // namespace lumtor::doubles

namespace lumtor::doubles {
namespace {

// A connection the server resets is lost with the system's own reason, not a made-up one, so the
// technician's advice and the Windows number tell a reset apart from a server that closed.
TEST(NetworkPortServers, AResetConnectionIsLostWithItsOwnReason) {
  sockaddr_in address{};
  int port = 0;
  const int listener = listenOnLoopback(1, port, address);
  std::thread server([listener] {
    const int client = ::accept(listener, nullptr, nullptr);
    const Bytes refusal = telnet::negotiation(telnet::kDont, telnet::kComPortOption);
    ::send(client, refusal.data(), refusal.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(200ms);
    const linger reset{1, 0};  // closing with no time to linger sends a reset
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(client);
  });
  PollEventLoop loop;
  NetworkPortBook book({{"COM20", {"127.0.0.1", port}}});
  Rfc2217SerialDevice device(loop, book, portable::NetworkWaits{1000ms, 1000ms, 600ms});
  device.open("COM20");
  server.join();
  try {
    device.bytesWaiting();
    ADD_FAILURE() << "the reset went unnoticed";
  } catch (const EDeviceGone& gone) {
    EXPECT_EQ(gone.linuxError(), ECONNRESET);
  }
  EXPECT_THROW(device.write("V", 100ms), EDeviceGone);
  device.close();
  ::close(listener);
}

}  // namespace
}  // namespace lumtor::doubles

namespace lumtor::doubles {
namespace {

// A pseudo-terminal whose far end the test holds: every byte that reaches the line as it is.
class BareLine {
 public:
  BareLine() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    device_ = ::ptsname(master_);
  }
  ~BareLine() { ::close(master_); }
  const std::string& device() const { return device_; }
  // What reached the line within `ms`.
  Bytes heard(int ms) {
    Bytes bytes;
    pollfd ready{master_, POLLIN, 0};
    while (::poll(&ready, 1, ms) > 0) {
      char chunk[256];
      const ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(n));
      ms = 100;  // the rest of what came together
    }
    return bytes;
  }
  void answer(const Bytes& bytes) { EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

 private:
  int master_ = -1;
  std::string device_;
};

// Each kind of server in front of the same line: the line gets the program's bytes and nothing
// of Telnet, whether or not the server speaks it; the port says once which kind it is, whether it
// can set the speed, and whether the server has said anything at all.
TEST(NetworkPortThroughSer2net, NothingOfTelnetReachesTheLineWhateverTheServer) {
  const struct {
    const char* name;
    Ser2netProcess::Kind kind;
    bool speedFixed;
    const char* note;
  } cases[] = {
      {"RFC 2217", Ser2netProcess::Kind::Rfc2217, false, " (RFC 2217): o programa muda a velocidade"},
      {"Telnet without RFC 2217", Ser2netProcess::Kind::TelnetOnly, true, "não aceita a opção COM-PORT"},
      {"plain TCP", Ser2netProcess::Kind::PlainTcp, true, "não disse nada, nem Telnet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BareLine line;
    Ser2netProcess server(line.device(), c.kind);
    ASSERT_TRUE(server.running()) << "ser2net did not start";
    PollEventLoop loop;
    NetworkPortBook book({{"COM20", *parseNetworkAddress(server.address())}});
    Rfc2217SerialDevice port(loop, book, portable::NetworkWaits{1000ms, 500ms, 1000ms});
    port.open("COM20");
    port.applyLineSettings(57600);
    std::vector<Bytes> notes;
    Bytes collected;
    port.watchNotes([&](const Bytes& note) { notes.push_back(note); });
    port.watch([&] { collected += port.read(port.bytesWaiting()); });
    EXPECT_EQ(port.speedFixed(), c.speedFixed);
    EXPECT_EQ(port.write("V", 1000ms), 1u);
    EXPECT_EQ(line.heard(1500), "V");
    EXPECT_TRUE(port.serverSilent() == (c.kind == Ser2netProcess::Kind::PlainTcp)) << "before the line answered";
    line.answer("Comutadora\r\n");
    EXPECT_TRUE(loop.runUntil([&] { return collected == "Comutadora\r\n"; }, 1500)) << collected;
    EXPECT_FALSE(port.serverSilent());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(utf8ToCp1252(c.note)), Bytes::npos) << notes[0];
    port.close();
  }
}

// A server that accepts and never says a word is no line the program could tell from a plain
// TCP port: it is used as one, and the port says it heard nothing, not even Telnet.
TEST(NetworkPortServers, AServerThatAcceptsAndNeverSpeaksIsToldAsSilent) {
  sockaddr_in address{};
  int port = 0;
  const int listener = listenOnLoopback(1, port, address);
  PollEventLoop loop;
  NetworkPortBook book({{"COM20", {"127.0.0.1", port}}});
  Rfc2217SerialDevice device(loop, book, portable::NetworkWaits{1000ms, 300ms, 600ms});
  device.open("COM20");
  std::vector<Bytes> notes;
  device.watchNotes([&](const Bytes& note) { notes.push_back(note); });
  EXPECT_TRUE(device.speedFixed());
  EXPECT_EQ(device.write("V", 100ms), 1u);
  loop.runFor(100);
  EXPECT_TRUE(device.serverSilent());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("Porta de rede 127.0.0.1:" + std::to_string(port) + ": o servidor aceitou a conexão e não disse nada"_cp),
            Bytes::npos)
      << notes[0];
  // What it was sent came as it was typed: no Telnet before it.
  const int accepted = ::accept(listener, nullptr, nullptr);
  char got[16] = {};
  EXPECT_EQ(::recv(accepted, got, sizeof got, 0), 1);
  EXPECT_EQ(got[0], 'V');
  ::close(accepted);
  device.close();
  ::close(listener);
}

}  // namespace
}  // namespace lumtor::doubles

namespace lumtor::doubles {
namespace {

// A plain TCP port that serves another client says so and closes, the close a moment after its
// words (as over a network): the port is told as in use, not opened on the server's sentence.
TEST(NetworkPortServers, APlainPortThatRefusesInWordsThenClosesIsInUse) {
  sockaddr_in address{};
  int port = 0;
  const int listener = listenOnLoopback(1, port, address);
  std::thread server([listener] {
    const int client = ::accept(listener, nullptr, nullptr);
    const Bytes busy = "Port already in use\r\n";
    ::send(client, busy.data(), busy.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(150ms);
    ::close(client);
  });
  PollEventLoop loop;
  NetworkPortBook book({{"COM20", {"127.0.0.1", port}}});
  Rfc2217SerialDevice device(loop, book, portable::NetworkWaits{1000ms, 500ms, 600ms});
  try {
    device.open("COM20");
    device.applyLineSettings(57600);
    ADD_FAILURE() << "opened a port its server said was in use";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.linuxError(), EBUSY);
  }
  server.join();
  device.close();
  ::close(listener);
}

}  // namespace
}  // namespace lumtor::doubles
