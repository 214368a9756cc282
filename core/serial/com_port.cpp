/*
 * Wraps a serial device as a port that opens, closes, changes speed and moves bytes, and tells its
 * listeners about it. The device wakes lineEvent(), which passes on just the count of waiting
 * bytes; they stay in the device until ReadBytes() is called. After a receive failure or a loss
 * the port still counts as connected but stays silent until ClosePort() and a new OpenPort().
 */
#include "core/serial/com_port.h"

#include <cerrno>
#include <chrono>
#include <utility>

namespace lumtor {

int bitsPerSecond(BaudRate rate, int customBaudRate) {
  switch (rate) {
    case BaudRate::br110: return 110;
    case BaudRate::br300: return 300;
    case BaudRate::br600: return 600;
    case BaudRate::br1200: return 1200;
    case BaudRate::br2400: return 2400;
    case BaudRate::br4800: return 4800;
    case BaudRate::br9600: return 9600;
    case BaudRate::br14400: return 14400;
    case BaudRate::br19200: return 19200;
    case BaudRate::br38400: return 38400;
    case BaudRate::br56000: return 56000;
    case BaudRate::br57600: return 57600;
    case BaudRate::br115200: return 115200;
    case BaudRate::br128000: return 128000;
    case BaudRate::br256000: return 256000;
    case BaudRate::brCustom: return customBaudRate;
  }
  return customBaudRate;
}

void ComPort::setBaudRate(BaudRate rate) {
  if (rate == baudRate_) return;
  // Stored first because lineSpeed() takes no argument and works from the stored values. On a
  // closed port storing is all that happens, and OpenPort() applies the speed.
  const BaudRate before = std::exchange(baudRate_, rate);
  if (!connected_) return;
  try {
    applySpeed();
  } catch (...) {
    // A speed the line refused is not the line's: it keeps running at the one before.
    baudRate_ = before;
    throw;
  }
}

void ComPort::setCustomBaudRate(int speed) {
  if (speed == customBaudRate_) return;
  const int before = std::exchange(customBaudRate_, speed);
  if (!connected_) return;
  try {
    applySpeed();
  } catch (...) {
    customBaudRate_ = before;
    throw;
  }
}

void ComPort::applySpeed() {
  // A refusal throws here, before the listener hears, so a refused speed is not announced as set.
  device_.applyLineSettings(lineSpeed());
  if (lineEvents_) lineEvents_->speedSet(lineSpeed());
}

void ComPort::OpenPort() {
  if (connected_) return;
  device_.open(Port);
  connected_ = true;
  try {
    device_.applyLineSettings(lineSpeed());
  } catch (...) {
    device_.close();
    connected_ = false;
    throw;
  }
  notificationsDead_ = false;
  device_.watch([this] { lineEvent(); });
  device_.watchPresence([this](const EDeviceGone& gone) { deviceGone(gone); });
  device_.watchNotes([this](const Bytes& note) {
    if (connected_ && OnNote) OnNote(note);
  });
  // Told ahead of OnAfterOpen, so bytes which that handler sends fall after the record's open
  // line.
  if (lineEvents_) lineEvents_->portOpened(Port, lineSpeed());
  if (OnAfterOpen) OnAfterOpen();
  openChanged.notify(true);
}

void ComPort::ClosePort() {
  if (!connected_) return;
  // The device is still open here and portClosed() comes last, so a final exchange made by this
  // handler is still recorded.
  if (OnBeforeClose) OnBeforeClose();
  openChanged.notify(false);
  device_.stopWatching();
  device_.close();
  connected_ = false;
  if (lineEvents_) lineEvents_->portClosed();
}

std::size_t ComPort::SendBytes(const Bytes& bytes) {
  if (!connected_) throw EComPort("Unable to write to the port: port not open", EBADF);
  // One second plus 100 ms a byte: 8 bytes may take up to 1800 ms.
  auto timeout = std::chrono::milliseconds(1000 + 100 * static_cast<long long>(bytes.size()));
  std::size_t written = device_.write(bytes, timeout);
  // A short write reports just the bytes that went out.
  if (lineEvents_) lineEvents_->bytesSent(bytes.substr(0, written));
  return written;
}

Bytes ComPort::ReadBytes(std::size_t count) {
  if (!connected_) throw EComPort("Unable to read from the port: port not open", EBADF);
  Bytes bytes = device_.read(count);
  if (lineEvents_) lineEvents_->bytesReceived(bytes);
  return bytes;
}

void ComPort::lineEvent() {
  if (!connected_ || notificationsDead_) return;
  try {
    std::size_t waiting = device_.bytesWaiting();
    // An exception from the handler lands in the catches below as well, not just the device's own.
    if (waiting > 0 && OnRxChar) OnRxChar(waiting);
  } catch (const EDeviceGone&) {
    // The presence watch tells of the loss, once.
    notificationsDead_ = true;
    device_.stopWatching();
  } catch (...) {
    // The holder decides what becomes of the port; nothing more is announced meanwhile.
    notificationsDead_ = true;
    device_.stopWatching();
    if (OnReceiveFailed) OnReceiveFailed(std::current_exception());
  }
}

void ComPort::deviceGone(const EDeviceGone& gone) {
  // notificationsDead_ is not checked: lineEvent() may have set it on meeting the loss first, and
  // OnDeviceGone must still be called.
  if (!connected_) return;
  // Nothing more can arrive from a device that is gone; the holder decides when to close.
  notificationsDead_ = true;
  device_.stopWatching();
  if (OnDeviceGone) OnDeviceGone(gone);
}

}  // namespace lumtor
