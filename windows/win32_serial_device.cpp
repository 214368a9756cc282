#include "windows/win32_serial_device.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/network/network_address.h"
#include "core/platform/serial_steps.h"
#include "windows/serial_errors.h"
#include "windows/wide_text.h"

namespace lumtor::windows_platform {

namespace {

constexpr DWORD kQueueSize = 1024;
// How often the line's state is looked at while its loss is watched: the only sign of a pulled
// adapter on a quiet line.
constexpr int kLineLookMs = 1000;
constexpr DWORD kReadChunk = 4096;

class SystemCommApi : public CommApi {
 public:
  Handle open(const std::wstring& path) override {
    HANDLE port = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    return port == INVALID_HANDLE_VALUE ? nullptr : port;
  }
  bool close(Handle port) override { return ::CloseHandle(port) != 0; }
  bool setup(Handle port) override {
    if (!::SetupComm(port, kQueueSize, kQueueSize)) return false;
    // A read waits until it has all it asked for: the device asks for one byte or for what is
    // queued. Writes are bounded by the device's own wait.
    COMMTIMEOUTS timeouts{0, 0, 0, 0, 0};
    if (!::SetCommTimeouts(port, &timeouts)) return false;
    return purge(port);
  }
  bool setSpeed(Handle port, int bitsPerSecond) override {
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!::GetCommState(port, &settings)) return false;
    settings.BaudRate = static_cast<DWORD>(bitsPerSecond);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDtrControl = DTR_CONTROL_DISABLE;
    settings.fDsrSensitivity = FALSE;
    settings.fTXContinueOnXoff = TRUE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fErrorChar = FALSE;
    settings.fNull = FALSE;
    settings.fRtsControl = RTS_CONTROL_DISABLE;
    settings.fAbortOnError = FALSE;
    if (!::SetCommState(port, &settings)) return false;
    // A driver may take the settings but round the speed to one it knows: that speed is refused.
    DCB applied{};
    applied.DCBlength = sizeof applied;
    if (!::GetCommState(port, &applied)) return false;
    if (applied.BaudRate != settings.BaudRate) {
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    return true;
  }
  bool startRead(Handle port, void* overlapped, char* buffer, unsigned long size) override {
    return ::ReadFile(port, buffer, size, nullptr, static_cast<OVERLAPPED*>(overlapped)) != 0;
  }
  bool readResult(Handle port, void* overlapped, unsigned long& got, bool wait) override {
    DWORD count = 0;
    bool done = ::GetOverlappedResult(port, static_cast<OVERLAPPED*>(overlapped), &count, wait) != 0;
    got = count;
    return done;
  }
  bool write(Handle port, const char* bytes, unsigned long size, std::chrono::milliseconds timeout,
             unsigned long& written) override {
    written = 0;
    OVERLAPPED request{};
    request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!request.hEvent) return false;
    bool ok = ::WriteFile(port, bytes, size, nullptr, &request) != 0;
    DWORD error = ok ? 0 : ::GetLastError();
    if (!ok && error == ERROR_IO_PENDING) {
      DWORD waitMs = static_cast<DWORD>(std::max<long long>(timeout.count(), 0));
      if (::WaitForSingleObject(request.hEvent, waitMs) == WAIT_TIMEOUT) ::CancelIoEx(port, &request);
      ok = true;
    }
    DWORD count = 0;
    if (ok) {
      ok = ::GetOverlappedResult(port, &request, &count, TRUE) != 0;
      error = ok ? 0 : ::GetLastError();
      // Cut short by the time-out: what went out went out.
      if (!ok && error == ERROR_OPERATION_ABORTED) ok = true;
    }
    written = count;
    ::CloseHandle(request.hEvent);
    if (!ok) ::SetLastError(error);
    return ok;
  }
  bool cancel(Handle port, void* overlapped) override {
    return ::CancelIoEx(port, static_cast<OVERLAPPED*>(overlapped)) != 0 || ::GetLastError() == ERROR_NOT_FOUND;
  }
  bool purge(Handle port) override {
    return ::PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) != 0;
  }
  bool queued(Handle port, unsigned long& count) override {
    DWORD errors = 0;
    COMSTAT state{};
    if (!::ClearCommError(port, &errors, &state)) return false;
    count = state.cbInQue;
    return true;
  }
  unsigned long lastError() override { return ::GetLastError(); }
};

}  // namespace

std::unique_ptr<CommApi> systemCommApi() { return std::make_unique<SystemCommApi>(); }

struct Win32SerialDevice::Reading {
  Reading() {
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~Reading() {
    if (overlapped.hEvent) ::CloseHandle(overlapped.hEvent);
  }
  OVERLAPPED overlapped{};
  char buffer[kReadChunk];
  bool pending = false;
  bool rest = false;  // the pending read takes what was queued, not the next byte to come
  bool stopped = false;
  unsigned long error = 0;  // a read that failed for another reason than the device leaving
};

Win32SerialDevice::Win32SerialDevice(Win32EventLoop& loop) : Win32SerialDevice(loop, systemCommApi()) {}

Win32SerialDevice::Win32SerialDevice(Win32EventLoop& loop, std::unique_ptr<CommApi> api)
    : loop_(loop), api_(std::move(api)), port_(nullptr) {}

Win32SerialDevice::~Win32SerialDevice() { close(); }

bool Win32SerialDevice::isOpen() const { return port_ != nullptr; }

std::string Win32SerialDevice::pathOf(const std::string& portName) {
  std::string name = portName;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  const bool bareNumber = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
  if (bareNumber) name = "COM" + name;
  return "\\\\.\\" + name;
}

SerialFailure Win32SerialDevice::failure(int bitsPerSecond) const {
  SerialFailure failure;
  failure.portName = portName_;
  failure.devicePath = devicePath_;
  failure.bitsPerSecond = bitsPerSecond;
  return failure;
}

void Win32SerialDevice::throwIfGone(const char* step) const {
  if (gone_) throw Win32DeviceGone(step, failure(), goneError_);
}

void Win32SerialDevice::fail(const char* step, unsigned long error, int bitsPerSecond) {
  if (!meansDeviceRemoved(error)) throw Win32ComPortError(step, failure(bitsPerSecond), error);
  markGone(error);
  throw Win32DeviceGone(step, failure(bitsPerSecond), error);
}

void Win32SerialDevice::open(const std::string& portName) {
  close();
  if (std::optional<NetworkAddress> address = parseNetworkAddress(portName)) {
    // Network ports are not reached from this build yet: said as such, not as a missing COM port.
    SerialFailure network;
    network.portName = portName;
    network.networkPort = shownAddress(*address);
    throw Win32ComPortError(serial_steps::kOpen, std::move(network), ERROR_NOT_SUPPORTED);
  }
  const std::string path = pathOf(portName);
  void* port = api_->open(widened(path));
  if (!port) {
    unsigned long error = api_->lastError();
    SerialFailure refused;
    refused.portName = portName;
    // A name that leads to no device has no device to name.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) refused.devicePath = path;
    throw Win32ComPortError(serial_steps::kOpen, std::move(refused), error);
  }
  port_ = port;
  portName_ = portName;
  devicePath_ = path;
  ++opening_;
  if (!api_->setup(port_)) {
    unsigned long error = api_->lastError();
    SerialFailure failed = failure();
    close();
    throw Win32ComPortError(serial_steps::kSettings, std::move(failed), error);
  }
  reading_ = std::make_unique<Reading>();
  loop_.watchHandle(reading_->overlapped.hEvent, [this] { readCompleted(); });
  startReading();
}

void Win32SerialDevice::applyLineSettings(int bitsPerSecond) {
  if (!isOpen()) throw Win32ComPortError(serial_steps::kSettings, failure(bitsPerSecond), ERROR_INVALID_HANDLE);
  throwIfGone(serial_steps::kSettings);
  if (bitsPerSecond <= 0) throw Win32ComPortError(serial_steps::kSettings, failure(bitsPerSecond), ERROR_INVALID_PARAMETER);
  if (!api_->setSpeed(port_, bitsPerSecond)) fail(serial_steps::kSettings, api_->lastError(), bitsPerSecond);
}

void Win32SerialDevice::startReading() {
  while (reading_ && !reading_->pending && !reading_->stopped && !gone_) {
    unsigned long queued = 0;
    if (!api_->queued(port_, queued)) {
      markGone(api_->lastError());
      return;
    }
    reading_->rest = queued > 0;
    const unsigned long size = queued > 0 ? std::min<unsigned long>(queued, kReadChunk) : 1;
    if (api_->startRead(port_, &reading_->overlapped, reading_->buffer, size)) {
      collect();
      continue;
    }
    unsigned long error = api_->lastError();
    if (error == ERROR_IO_PENDING) {
      reading_->pending = true;
      return;
    }
    if (meansDeviceRemoved(error)) {
      markGone(error);
    } else {
      reading_->error = error;
      reading_->stopped = true;
    }
  }
}

void Win32SerialDevice::collect() {
  unsigned long got = 0;
  bool done = api_->readResult(port_, &reading_->overlapped, got, false);
  if (!done) {
    unsigned long error = api_->lastError();
    if (error == ERROR_IO_INCOMPLETE) return;  // still waiting
    reading_->pending = false;
    if (error == ERROR_OPERATION_ABORTED) return;  // cancelled by a stop: read again
    if (meansDeviceRemoved(error)) {
      markGone(error);
    } else {
      reading_->error = error;
      reading_->stopped = true;
    }
    return;
  }
  reading_->pending = false;
  received_.append(reading_->buffer, got);
}

void Win32SerialDevice::readCompleted() {
  if (!reading_ || !reading_->pending) return;
  const bool wasRest = reading_->rest;
  const bool wasGone = gone_;
  collect();
  startReading();
  // The first byte of a burst is followed by a read of the rest that came with it: one
  // notification tells of both.
  if (!wasRest && reading_ && reading_->pending && reading_->rest) return;
  // A line that has just gone is told to its holder once, whose count or read then raises the
  // loss; after that the line is quiet.
  const bool justGone = gone_ && !wasGone;
  if (watching_ && (!received_.empty() || justGone)) {
    // The holder may stop watching or close from inside; keep the callback alive while it runs.
    std::function<void()> onEvent = onEvent_;
    onEvent();
  }
  if (justGone) watching_ = false;
}

void Win32SerialDevice::watch(std::function<void()> onEvent) {
  if (!isOpen()) throw Win32ComPortError(serial_steps::kWatch, failure(), ERROR_INVALID_HANDLE);
  onEvent_ = std::move(onEvent);
  watching_ = true;
  // What came before the watch is told at once, from the loop.
  if (!received_.empty()) {
    loop_.post(0, [this, life = std::weak_ptr<char>(life_), opening = opening_] {
      if (!life.expired() && opening == opening_ && watching_ && !received_.empty()) {
        std::function<void()> onEvent = onEvent_;
        onEvent();
      }
    });
  }
}

void Win32SerialDevice::watchPresence(std::function<void(const EDeviceGone&)> onGone) {
  if (!isOpen()) throw Win32ComPortError(serial_steps::kWatch, failure(), ERROR_INVALID_HANDLE);
  onGone_ = std::move(onGone);
  if (gone_) {
    announceGone();
    return;
  }
  if (looking_) return;
  looking_ = true;
  loop_.post(kLineLookMs, [this, life = std::weak_ptr<char>(life_), opening = opening_] {
    if (!life.expired() && opening == opening_) lookAtLine();
  });
}

void Win32SerialDevice::lookAtLine() {
  looking_ = false;
  if (!isOpen() || gone_ || !onGone_) return;
  unsigned long queued = 0;
  if (!api_->queued(port_, queued)) {
    markGone(api_->lastError());
    return;
  }
  watchPresence(std::move(onGone_));
}

void Win32SerialDevice::markGone(unsigned long error) {
  if (gone_) return;
  gone_ = true;
  goneError_ = error;
  if (reading_) reading_->stopped = true;
  // Announced from the loop, never from inside the operation that found it.
  loop_.post(0, [this, life = std::weak_ptr<char>(life_), opening = opening_] {
    if (!life.expired() && opening == opening_) announceGone();
  });
}

void Win32SerialDevice::announceGone() {
  if (goneAnnounced_ || !onGone_) return;
  goneAnnounced_ = true;
  watching_ = false;
  std::function<void(const EDeviceGone&)> onGone = std::move(onGone_);
  onGone_ = nullptr;
  onGone(Win32DeviceGone(serial_steps::kPresence, failure(), goneError_));
}

void Win32SerialDevice::stopReading() {
  if (!reading_ || !reading_->pending) return;
  api_->cancel(port_, &reading_->overlapped);
  unsigned long got = 0;
  api_->readResult(port_, &reading_->overlapped, got, true);
  reading_->pending = false;
}

void Win32SerialDevice::stopWatching() {
  watching_ = false;
  if (!isOpen()) return;
  stopReading();
  // On a line that has failed this fails too; the bytes are gone either way.
  api_->purge(port_);
  received_.clear();
  startReading();
}

void Win32SerialDevice::close() noexcept {
  if (!isOpen()) return;
  watching_ = false;
  stopReading();
  if (reading_) loop_.unwatchHandle(reading_->overlapped.hEvent);
  api_->purge(port_);
  api_->close(port_);
  reading_.reset();
  port_ = nullptr;
  ++opening_;
  portName_.clear();
  devicePath_.clear();
  received_.clear();
  onEvent_ = nullptr;
  onGone_ = nullptr;
  gone_ = false;
  goneError_ = 0;
  goneAnnounced_ = false;
  looking_ = false;
}

std::size_t Win32SerialDevice::write(const Bytes& bytes, std::chrono::milliseconds timeout) {
  if (!isOpen()) throw Win32ComPortError(serial_steps::kWrite, failure(), ERROR_INVALID_HANDLE);
  throwIfGone(serial_steps::kWrite);
  unsigned long written = 0;
  if (!api_->write(port_, bytes.data(), static_cast<unsigned long>(bytes.size()), timeout, written)) {
    fail(serial_steps::kWrite, api_->lastError());
  }
  return written;
}

std::size_t Win32SerialDevice::bytesWaiting() {
  if (!isOpen()) throw Win32ComPortError(serial_steps::kCount, failure(), ERROR_INVALID_HANDLE);
  if (received_.empty()) throwIfGone(serial_steps::kCount);
  if (received_.empty() && reading_ && reading_->error != 0) fail(serial_steps::kCount, reading_->error);
  return received_.size();
}

Bytes Win32SerialDevice::read(std::size_t maxCount) {
  if (!isOpen()) throw Win32ComPortError(serial_steps::kRead, failure(), ERROR_INVALID_HANDLE);
  // What came before a loss is handed over first; the loss shows on the next call.
  if (received_.empty()) throwIfGone(serial_steps::kRead);
  if (received_.empty() && reading_ && reading_->error != 0) fail(serial_steps::kRead, reading_->error);
  const std::size_t count = std::min(maxCount, received_.size());
  Bytes taken = received_.substr(0, count);
  received_.erase(0, count);
  return taken;
}

}  // namespace lumtor::windows_platform
