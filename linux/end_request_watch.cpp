#include "linux/end_request_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lumtor::linux_platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};

// The pipe's writing end, for the handler: a signal can only say "I came" by a write.
volatile sig_atomic_t writeEnd = -1;

extern "C" void signalArrived(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds a request; nothing more to say.
  [[maybe_unused]] ssize_t written = ::write(writeEnd, &byte, 1);
  errno = saved;
}

// Throws when a signal's action cannot be set.
void setAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kEndSignals) {
    if (::sigaction(number, &action, nullptr) != 0) {
      throw std::runtime_error("the action of signal " + std::to_string(number) + " cannot be set: " + std::strerror(errno));
    }
  }
}

// Where nothing may throw: the failure is said on the error output.
void restoreDefaultActions() noexcept {
  try {
    setAction(SIG_DFL);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "lumtor: %s\n", failure.what());
  }
}

}  // namespace

EndRequestWatch::EndRequestWatch(EventLoop& loop, std::function<void(int signal)> asked)
    : loop_(loop), asked_(std::move(asked)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("no pipe for the end signals: ") + std::strerror(errno));
  }
  readEnd_ = ends[0];
  writeEnd = ends[1];
  try {
    setAction(signalArrived);
  } catch (...) {
    restoreDefaultActions();
    ::close(readEnd_);
    ::close(writeEnd);
    writeEnd = -1;
    throw;
  }
  loop_.watchReadable(readEnd_, [this] { readSignal(); });
}

EndRequestWatch::~EndRequestWatch() {
  restoreDefaultActions();
  loop_.unwatch(readEnd_);
  ::close(readEnd_);
  ::close(writeEnd);
  writeEnd = -1;
}

int EndRequestWatch::exitStatus(int ownStatus) const { return signal_ == 0 ? ownStatus : 128 + signal_; }

void EndRequestWatch::readSignal() {
  unsigned char byte = 0;
  if (::read(readEnd_, &byte, 1) != 1 || signal_ != 0) return;
  signal_ = byte;
  // From here a second request ends the program at once.
  restoreDefaultActions();
  asked_(signal_);
}

}  // namespace lumtor::linux_platform
