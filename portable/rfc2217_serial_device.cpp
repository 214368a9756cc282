#include "portable/rfc2217_serial_device.h"

#include <cerrno>
#include <utility>

#include "core/platform/serial_steps.h"

namespace lumtor::portable {

namespace {

// The answers to the server's negotiation are a few bytes; a server that takes none is dead.
constexpr std::chrono::milliseconds kReplyWait{500};
// What is kept of the server's data while nobody reads it, as a serial driver keeps its queue.
constexpr std::size_t kLongestInput = 1 << 20;

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Rfc2217SerialDevice::Rfc2217SerialDevice(EventLoop& loop, NetworkPortBook& ports, NetworkWaits waits)
    : loop_(loop), ports_(ports), waits_(waits), delivery_("networkPortDelivery", loop, 1) {
  delivery_.onTimer = [this] { deliver(); };
}

Rfc2217SerialDevice::~Rfc2217SerialDevice() { close(); }

SerialFailure Rfc2217SerialDevice::failure(int error, int bitsPerSecond) const {
  SerialFailure failure;
  failure.linuxError = error;
  failure.portName = portName_;
  if (!address_.host.empty()) {
    failure.networkPort = shownAddress(address_);
    failure.devicePath = failure.networkPort;
  }
  failure.bitsPerSecond = bitsPerSecond;
  return failure;
}

void Rfc2217SerialDevice::failOpen(int error, const std::string& resolverProblem) {
  SerialFailure failed = failure(error);
  failed.resolverProblem = resolverProblem;
  close();
  portName_.clear();
  address_ = {};
  throw EComPort(serial_steps::kOpen, std::move(failed));
}

void Rfc2217SerialDevice::open(const std::string& portName) {
  close();
  std::optional<NetworkAddress> address = ports_.addressOf(portName);
  if (!address) {
    portName_ = portName;
    failOpen(ENOENT);
  }
  openAt(portName, *address);
}

void Rfc2217SerialDevice::openAt(const std::string& portName, const NetworkAddress& address) {
  close();
  portName_ = portName;
  address_ = address;
  Connection connection = connectWithin(address, waits_.connect);
  if (connection.socket == kNoSocket) failOpen(connection.error, connection.resolverProblem);
  socket_ = connection.socket;
  socketAddress_ = connection.address;
  client_ = ComPortClient();
  mode_ = Mode::ComPort;

  // The program listens before it speaks: a Telnet server opens the negotiation itself the moment
  // it accepts (ser2net offers its options, COM-PORT-OPTION among them, at once), while a plain
  // TCP port says nothing, or passes on what the line brings. Whatever Telnet went to a plain
  // port would reach the switcher's line, so none goes before the server has spoken it. What
  // comes meanwhile is kept as it came too: from a plain TCP port it is the line's own data.
  Bytes heard;
  heard_ = &heard;
  mode_ = Mode::Listening;
  // Only Telnet ends the wait early: a plain port's first bytes may be a busy server's refusal,
  // its close following.
  pullUntil([this] { return client_.telnetHeard(); }, waits_.negotiation);
  // A server that lets the connection go at once serves another client (ser2net says "Port
  // already in use" first).
  if (gone_) failOpen(EBUSY);
  silent_ = heard.empty();
  if (client_.telnetHeard()) {
    mode_ = Mode::ComPort;
    // The greeting answers a DO COM-PORT-OPTION already heard, or asks for it.
    const Bytes greeting = client_.greeting() + client_.takeReplies();
    if (send(greeting, waits_.negotiation) < greeting.size() && !gone_) failOpen(ETIMEDOUT);
    pullUntil([this] { return client_.comPort() != ComPortClient::Answer::Awaited; }, waits_.negotiation);
    if (gone_) failOpen(EBUSY);
  }
  heard_ = nullptr;
  switch (client_.comPort()) {
    case ComPortClient::Answer::Accepted:
      // Nothing left over from an earlier client reaches this one.
      if (const Bytes purge = client_.purge(); send(purge, kReplyWait) < purge.size()) failOpen(gone_ ? EBUSY : ETIMEDOUT);
      input_.clear();
      break;
    case ComPortClient::Answer::Refused:
      mode_ = Mode::TelnetFixedSpeed;
      break;
    case ComPortClient::Answer::Awaited:
      mode_ = client_.telnetHeard() ? Mode::TelnetFixedSpeed : Mode::PlainTcp;
      if (mode_ == Mode::PlainTcp) input_ = heard;
      break;
  }
  // The log, and with it the session record, names the server behind the COM name.
  noteDue_ = true;
  ports_.reached(portName);
  socketWatch_ = watchReadable(loop_, socket_, [this] { socketReadable(); });
}

void Rfc2217SerialDevice::applyLineSettings(int bitsPerSecond) {
  if (socket_ == kNoSocket) throw EComPort(serial_steps::kSettings, failure(EBADF, bitsPerSecond));
  // ser2net takes up the option before it tells a second client that the port is in use and
  // lets it go: a connection lost before its line was ever set was not this client's to keep.
  auto lost = [&] {
    if (!lineSet_) throw EComPort(serial_steps::kSettings, failure(EBUSY, bitsPerSecond));
    throw goneError(serial_steps::kSettings);
  };
  if (gone_) lost();
  if (bitsPerSecond <= 0) throw EComPort(serial_steps::kSettings, failure(EINVAL, bitsPerSecond));
  // The server's own speed stays; the note says so once.
  if (mode_ != Mode::ComPort) {
    lineSet_ = true;
    return;
  }
  const auto speed = static_cast<std::uint32_t>(bitsPerSecond);
  const Bytes settings = client_.lineSettings(speed);
  if (send(settings, waits_.speedAcknowledgement) < settings.size()) {
    if (gone_) lost();
    throw EComPort(serial_steps::kSettings, failure(ETIMEDOUT, bitsPerSecond));
  }
  // Nothing goes out at the new speed before the server has it in force.
  const bool answered = pullUntil(
      [&] { return client_.acknowledgedSpeed() != 0; }, waits_.speedAcknowledgement);
  if (!input_.empty() && watching_) {
    eventDue_ = true;
    placeDelivery();
  }
  if (gone_) lost();
  if (!answered) throw EComPort(serial_steps::kSettings, failure(ETIMEDOUT, bitsPerSecond));
  if (!client_.speedAcknowledged()) throw EComPort(serial_steps::kSettings, failure(EINVAL, bitsPerSecond));
  lineSet_ = true;
}

void Rfc2217SerialDevice::watch(std::function<void()> onEvent) {
  if (socket_ == kNoSocket) throw EComPort(serial_steps::kWatch, failure(EBADF));
  onEvent_ = std::move(onEvent);
  watching_ = !gone_;
  if (!input_.empty()) {
    eventDue_ = true;
    placeDelivery();
  }
}

void Rfc2217SerialDevice::watchPresence(std::function<void(const EDeviceGone&)> onGone) {
  if (socket_ == kNoSocket) throw EComPort(serial_steps::kWatch, failure(EBADF));
  onGone_ = std::move(onGone);
  placeDelivery();
}

void Rfc2217SerialDevice::watchNotes(std::function<void(const Bytes&)> onNote) {
  onNote_ = std::move(onNote);
  placeDelivery();
}

void Rfc2217SerialDevice::stopWatching() {
  watching_ = false;
  eventDue_ = false;
  if (socket_ == kNoSocket || gone_) {
    input_.clear();
    return;
  }
  pull();
  input_.clear();
  if (mode_ == Mode::ComPort && !gone_) {
    const Bytes purge = client_.purge();
    if (send(purge, kReplyWait) < purge.size() && !gone_) markGone(ETIMEDOUT);
  }
}

void Rfc2217SerialDevice::close() noexcept {
  if (socket_ == kNoSocket) return;
  socketWatch_.reset();
  closeSocket(socket_);
  socket_ = kNoSocket;
  portName_.clear();
  address_ = {};
  input_.clear();
  watching_ = false;
  onGone_ = nullptr;
  onNote_ = nullptr;
  noteDue_ = false;
  eventDue_ = false;
  gone_ = false;
  goneError_ = 0;
  dropNoteDue_ = false;
  dropTold_ = false;
  lineSet_ = false;
  silent_ = false;
  anythingHeard_ = false;
  mode_ = Mode::Listening;
  delivery_.setEnabled(false);
}

std::size_t Rfc2217SerialDevice::write(const Bytes& bytes, std::chrono::milliseconds timeout) {
  if (socket_ == kNoSocket) throw EComPort(serial_steps::kWrite, failure(EBADF));
  if (gone_) throw goneError(serial_steps::kWrite);
  if (mode_ == Mode::PlainTcp) {
    const std::size_t sent = send(bytes, timeout);
    if (gone_) throw goneError(serial_steps::kWrite);
    return sent;
  }
  const Bytes framed = telnet::escaped(bytes);
  const std::size_t sent = send(framed, timeout);
  if (gone_) throw goneError(serial_steps::kWrite);
  if (sent == framed.size()) return bytes.size();
  // Cut short: the bytes whose whole framing went out.
  std::size_t counted = 0;
  std::size_t framedSoFar = 0;
  for (char c : bytes) {
    framedSoFar += static_cast<unsigned char>(c) == telnet::kIac ? 2 : 1;
    if (framedSoFar > sent) break;
    ++counted;
  }
  return counted;
}

std::size_t Rfc2217SerialDevice::bytesWaiting() {
  if (socket_ == kNoSocket) throw EComPort(serial_steps::kCount, failure(EBADF));
  const std::size_t before = input_.size();
  if (!gone_) pull();
  if (gone_ && input_.empty()) throw goneError(serial_steps::kCount);
  // Bytes taken off the socket outside an event would otherwise wait for the next arrival.
  if (input_.size() > before && watching_ && !inEvent_) {
    eventDue_ = true;
    placeDelivery();
  }
  return input_.size();
}

Bytes Rfc2217SerialDevice::read(std::size_t maxCount) {
  if (socket_ == kNoSocket) throw EComPort(serial_steps::kRead, failure(EBADF));
  if (gone_ && input_.empty()) throw goneError(serial_steps::kRead);
  Bytes taken = input_.substr(0, maxCount);
  input_.erase(0, taken.size());
  if (!input_.empty() && watching_) {
    eventDue_ = true;
    placeDelivery();
  }
  return taken;
}

bool Rfc2217SerialDevice::pull() {
  char chunk[4096];
  for (;;) {
    int error = 0;
    const long n = receiveSome(socket_, chunk, sizeof chunk, error);
    if (n > 0) {
      const std::string_view got(chunk, static_cast<std::size_t>(n));
      anythingHeard_ = true;
      if (heard_) heard_->append(got);
      input_ += mode_ == Mode::PlainTcp ? Bytes(got) : client_.receive(got);
      if (input_.size() > kLongestInput) {
        // A reader that fell this far behind loses the oldest input, and the log says how much.
        if (!dropTold_) dropNoteDue_ = dropTold_ = true;
        input_.erase(0, input_.size() - kLongestInput);
        placeDelivery();
      }
      if (mode_ == Mode::ComPort || mode_ == Mode::TelnetFixedSpeed) {
        // A reply the server never gets leaves it waiting: the connection is as good as lost.
        const Bytes replies = client_.takeReplies();
        if (send(replies, kReplyWait) < replies.size() && !gone_) markGone(ETIMEDOUT);
      }
      if (gone_) return false;
      continue;
    }
    if (n < 0 && error == EAGAIN) return true;
    markGone(n < 0 ? error : 0);  // reset, or closed by the server
    return false;
  }
}

bool Rfc2217SerialDevice::pullUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  if (!pull()) return false;
  while (!done()) {
    if (!waitFor(socket_, Readiness::Readable, millisecondsLeft(deadline))) return false;
    if (!pull()) return false;
  }
  return true;
}

std::size_t Rfc2217SerialDevice::send(const Bytes& bytes, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::size_t done = 0;
  while (done < bytes.size()) {
    int error = 0;
    const long n = sendSome(socket_, bytes.data() + done, bytes.size() - done, error);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && error != EAGAIN) {
      markGone(error);
      break;
    }
    // The socket's queue is full: wait for room until the time runs out, then give up the rest.
    const int left = millisecondsLeft(deadline);
    if (left == 0 || !waitFor(socket_, Readiness::Writable, left)) break;
  }
  return done;
}

void Rfc2217SerialDevice::socketReadable() {
  if (socket_ == kNoSocket || gone_) return;
  if (!pull()) {
    // As a line's hang-up: one last event lets the holder meet the loss.
    const bool told = watching_;
    watching_ = false;
    if (told && onEvent_) onEvent_();
    return;
  }
  if (!watching_ || input_.empty() || !onEvent_) return;
  eventDue_ = false;
  handEvent();
}

void Rfc2217SerialDevice::markGone(int error) {
  if (gone_) return;
  gone_ = true;
  goneError_ = error;
  socketWatch_.reset();  // a closed socket is readable for ever
  ports_.lost(portName_, socketAddress_);
  placeDelivery();
}

void Rfc2217SerialDevice::placeDelivery() {
  const bool due = (gone_ && onGone_) || ((noteDue_ || dropNoteDue_) && onNote_) || eventDue_;
  if (socket_ != kNoSocket && due && !delivery_.enabled()) delivery_.setEnabled(true);
}

void Rfc2217SerialDevice::deliver() {
  delivery_.setEnabled(false);
  if (socket_ == kNoSocket) return;
  if (gone_) {
    // Once per opening; the holder may close the port from inside.
    std::function<void(const EDeviceGone&)> onGone = std::move(onGone_);
    onGone_ = nullptr;
    if (onGone) onGone(goneError(serial_steps::kPresence));
    return;
  }
  if (noteDue_ && onNote_) {
    noteDue_ = false;
    std::function<void(const Bytes&)> onNote = onNote_;
    onNote(openingNote());
    if (socket_ == kNoSocket) return;
  }
  if (dropNoteDue_ && onNote_) {
    dropNoteDue_ = false;
    std::function<void(const Bytes&)> onNote = onNote_;
    onNote("Porta de rede " + shownAddress(address_) +
           ": mais de 1 MiB recebido sem ser lido; o que chegou primeiro foi descartado."_cp);
    if (socket_ == kNoSocket) return;
  }
  if (eventDue_) {
    eventDue_ = false;
    if (watching_ && !input_.empty() && onEvent_) handEvent();
  }
}

void Rfc2217SerialDevice::handEvent() {
  struct During {
    bool& flag;
    explicit During(bool& f) : flag(f) { flag = true; }
    ~During() { flag = false; }
  } during(inEvent_);
  onEvent_();
}

EDeviceGone Rfc2217SerialDevice::goneError(const char* step) const {
  // A server that closed the connection gives no reason of its own: the line's I/O error stands for it.
  return EDeviceGone(step, failure(goneError_ != 0 ? goneError_ : EIO));
}

Bytes Rfc2217SerialDevice::openingNote() const {
  const Bytes server = "Porta de rede " + shownAddress(address_);
  if (mode_ == Mode::ComPort) return server + " (RFC 2217): o programa muda a velocidade da linha pelo servidor."_cp;
  Bytes why = ": o servidor não aceita a opção COM-PORT do RFC 2217"_cp;
  if (mode_ == Mode::PlainTcp) {
    why = silent_ ? ": o servidor aceitou a conexão e não disse nada, nem Telnet; é tomado por uma porta TCP simples, sem RFC 2217, e não recebe Telnet"_cp
                  : ": o servidor é uma porta TCP simples, sem Telnet nem RFC 2217"_cp;
  }
  return server + why +
         "; o programa não pode mudar a velocidade da linha, que fica na velocidade fixa do servidor."_cp;
}

}  // namespace lumtor::portable
