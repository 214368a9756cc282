#include "core/device/switcher_bring_up.h"

namespace lumtor {

SwitcherBringUp::SwitcherBringUp(ComPort& port, SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher,
                                 const ProgramSettings& settings, const Bytes& displayFill, SessionNotes* notes,
                                 BringUpListener& listener)
    : port_(port),
      line_(line),
      dispatcher_(dispatcher),
      settings_(settings),
      listener_(listener),
      search_(line, loop, dispatcher, notes, listener, *this),
      exchange_(line, loop, dispatcher, notes, listener, *this),
      testMode_(line, loop, dispatcher, displayFill, notes, listener, *this),
      adapterReturn_(loop, *this) {
  port_.OnDeviceGone = [this](const EDeviceGone& gone) { dispatcher_.run([this, &gone] { adapterGone(gone); }); };
  port_.OnReceiveFailed = [this](const std::exception_ptr& error) {
    dispatcher_.run([this, &error] { receiveFailed(error); });
  };
}

SwitcherBringUp::~SwitcherBringUp() {
  port_.OnDeviceGone = nullptr;
  port_.OnReceiveFailed = nullptr;
  line_.handTo(nullptr);
}

SwitcherBringUp::Phase SwitcherBringUp::phase() const {
  if (!line_.open()) return Phase::Closed;
  if (testMode_.shownRunning()) return Phase::Testing;
  // Found again after the write: the search's last tick is still due, the read-back has begun.
  if (exchange_.readingBack()) return Phase::ReadingBack;
  if (search_.active()) return writtenBack_ ? Phase::WritingBack : Phase::Searching;
  return Phase::Open;
}

void SwitcherBringUp::reset() {
  testMode_.clearMonitor();
  exchange_.clear();
  search_.rewind();
  testMode_.rewind();
  writtenBack_ = false;
}

void SwitcherBringUp::open(const std::string& name) {
  if (line_.open()) return;
  port_.Port = name;
  port_.OpenPort();
  line_.opened();
}

void SwitcherBringUp::openByName(const std::string& name) {
  if (line_.open() || name.empty()) return;
  if (port_.baudRate() == BaudRate::br9600) SetStandardBaud(port_, BaudRate::br115200);
  open(name);
  listener_.portOpenedByName();
}

void SwitcherBringUp::handLineToSearch() {
  testMode_.giveWayToSearch();
  // A running test mode still reads what came before its last tick, which hands the line on.
  lineDueToSearch_ = testMode_.ticking();
  if (!lineDueToSearch_) line_.handTo(&search_);
}

void SwitcherBringUp::finished() {
  listener_.finished();
  if (!lineDueToSearch_) return;
  lineDueToSearch_ = false;
  line_.handTo(&search_);
}

void SwitcherBringUp::find() {
  writtenBack_ = false;
  handLineToSearch();
  search_.start(settings_.fixedBaud);
}

void SwitcherBringUp::stop() {
  adapterReturn_.forget();
  search_.release();
  port_.ClosePort();
  listener_.portStopped();
  testMode_.portClosed();
}

void SwitcherBringUp::letGo() {
  adapterReturn_.forget();
  port_.ClosePort();
}

void SwitcherBringUp::write() {
  if (!exchange_.write() && line_.open()) listener_.writeRefused();
}

void SwitcherBringUp::written() {
  listener_.written();
  // The switcher may run at another speed now: find it again, whatever the fixed-speed setting.
  writtenBack_ = true;
  handLineToSearch();
  search_.restart();
}

void SwitcherBringUp::found() {
  const bool afterWrite = writtenBack_;
  // "AutoGravar": the line is held one wait after the hit, then written; after that write the
  // search that finds the switcher again ends one wait later.
  if (settings_.autoWrite) search_.holdForOneWait(!afterWrite);
  listener_.found(afterWrite);
  exchange_.switcherFound();
}

void SwitcherBringUp::noAnswer() {
  listener_.noAnswer();
  stop();
  listener_.backToPort();
}

void SwitcherBringUp::failed(const std::string& failure) {
  // The port that failed is closed rather than left showing itself connected.
  listener_.searchFailed(failure);
  stop();
  listener_.backToPort();
}

void SwitcherBringUp::readBackComplete() {
  writtenBack_ = false;
  // A read-back that ends after "Parar" (its replies came before the close) leaves the port
  // closed: test mode's start would open it again.
  const bool testModeFollows = settings_.autoTest && line_.open();
  listener_.readBackComplete(testModeFollows);
  if (testModeFollows) startTestMode(port_.Port);
}

void SwitcherBringUp::startTestMode(const std::string& portName) {
  openByName(portName);
  lineDueToSearch_ = false;
  if (line_.open()) {
    line_.handTo(&testMode_);
    search_.release();
  } else {
    search_.standBy();
  }
  testMode_.start();
}

void SwitcherBringUp::stopTestMode() {
  testMode_.stop();
  search_.standBy();
  if (settings_.autoTest && !terminalShown_) {
    listener_.backToPort();
    stop();
  }
}

void SwitcherBringUp::terminalEntered() { stopTestMode(); }

void SwitcherBringUp::olderFormat() {
  listener_.olderFormat();
  stopTestMode();
}

void SwitcherBringUp::adapterGone(const EDeviceGone& gone) {
  // Also a test mode whose tick already failed on the dead line shows itself running.
  const bool testModeRan = testMode_.shownRunning();
  const Bytes lostPort = port_.Port;
  exchange_.stopReadBack();
  testMode_.abandon();
  listener_.adapterRemoved(lostPort, gone.devicePath());
  // What "Parar" does; the search's timer goes off now rather than at a last idle tick.
  search_.halt();
  stop();
  testMode_.clearMonitor();
  // The communication page takes its port back as test mode does.
  terminalAwaitsReturn_ = !testModeRan && terminalShown_;
  adapterReturn_.adapterLeft(lostPort, testModeRan || terminalAwaitsReturn_);
}

void SwitcherBringUp::portsListed(const std::vector<Bytes>& portNames) {
  // A port that cannot be opened again goes to the error report, not to the port list.
  dispatcher_.run([&] { adapterReturn_.portsListed(portNames); });
}

void SwitcherBringUp::receiveFailed(const std::exception_ptr& error) {
  // A port that can no longer hand over what it receives is of no use open: it is closed, so
  // that nothing shows it connected, and the failure goes to the error report.
  listener_.receiveFailed(messageOf(error));
  exchange_.stopReadBack();
  testMode_.abandon();
  search_.halt();
  stop();
  std::rethrow_exception(error);
}

bool SwitcherBringUp::stillWaitingFor(const Bytes& port) {
  // Work resumes only where the technician left it: same page, same port, nothing started.
  const bool samePage = terminalAwaitsReturn_ ? terminalShown_ : testPageShown_;
  return samePage && !line_.open() && !testMode_.shownRunning() && listener_.stillAsLeft(port);
}

void SwitcherBringUp::returned(const Bytes& port) {
  listener_.adapterReturned(port);
  if (terminalAwaitsReturn_) {
    openByName(port);
  } else {
    startTestMode(port);
  }
}

}  // namespace lumtor
