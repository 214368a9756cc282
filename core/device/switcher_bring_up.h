#pragma once
// The bring-up of a switcher on one line, and the owner of its order: the search at four speeds,
// the settings exchange with the automatic write and read-back, and test mode, with the rules
// of "AutoGravar" and "AutoModoTeste". Front-ends start and stop it and show its events.
//
// The sequence, with both settings on: find (search) -> the write is due one wait after the hit
// -> written, search again (the switcher may have changed speed) -> found again, the search ends
// and the read-back asks for the three values -> all three known -> test mode. Each part owns its
// own phase and timers; the bring-up hands the line to the part that reads it.
#include <cstdint>
#include <exception>
#include <vector>

#include "core/device/adapter_return.h"
#include "core/device/settings_exchange.h"
#include "core/device/switcher_search.h"
#include "core/device/test_mode.h"
#include "core/platform/port_source.h"
#include "core/settings/program_settings.h"

namespace lumtor {

// What a front-end shows: the parts' progress reaches it straight from them, and what the bring-up
// decides reaches it here. Only the outcomes must be heeded; what is only shown may be left out.
class BringUpListener : public SearchProgress, public ExchangeProgress, public TestModeProgress {
 public:
  // The switcher answered a search; its settings come next. `afterWrite`: found again after a
  // write, the read-back follows.
  virtual void found(bool afterWrite) = 0;
  // Three passes without a reply; the port is closed next.
  virtual void noAnswer() = 0;
  // The port failed under the search; the port is closed next.
  virtual void searchFailed(const std::string& failure) = 0;
  // The search gave up: the port page is where to start again.
  virtual void backToPort() {}
  // The write went out; a search follows.
  virtual void written() = 0;
  // "Gravar" found no value to write (the port open): nothing went out, nothing follows.
  virtual void writeRefused() = 0;
  // All three settings read back after a write; `testModeFollows` with "AutoModoTeste" on.
  virtual void readBackComplete(bool testModeFollows) = 0;
  // The switcher answered a poll in the older ESC 2.0 format; test mode stops next.
  virtual void olderFormat() = 0;
  // Test mode ended by itself: a search took the line or its page was left.
  virtual void finished() = 0;
  // Opened by test mode's start (or the terminal's page) from the port's name.
  virtual void portOpenedByName() {}
  // "Parar", or the sequence's own end: the port is closed.
  virtual void portStopped() = 0;
  // What arrives can no longer be read (`failure` says why); the port is closed next.
  virtual void receiveFailed(const std::string& failure) = 0;
  virtual void adapterRemoved(const Bytes& port, const std::string& devicePath) = 0;
  // Back within a minute: test mode resumes, or the communication page has the port open again.
  virtual void adapterReturned(const Bytes&) {}
  // Does the front-end still name this port, as when its adapter went? A front-end that names
  // no port takes nothing back.
  virtual bool stillAsLeft(const Bytes&) { return false; }
};

class SwitcherBringUp : public PortsListedObserver, SearchListener, ExchangeListener, TestModeListener, AdapterReturnListener {
 public:
  enum class Phase : std::uint8_t {
    Closed,       // no port open
    Open,         // the port is open and nothing runs on it
    Searching,    // the search tries the four speeds (or holds the line at a fixed speed)
    WritingBack,  // a write went out: searching again, then the read-back
    ReadingBack,  // found after a write: the three settings are asked for
    Testing,      // test mode polls the terminals
  };

  SwitcherBringUp(ComPort& port, SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, const ProgramSettings& settings,
                  const Bytes& displayFill, SessionNotes* notes, BringUpListener& listener);
  SwitcherBringUp(const SwitcherBringUp&) = delete;
  SwitcherBringUp& operator=(const SwitcherBringUp&) = delete;
  ~SwitcherBringUp() override;

  Phase phase() const;
  bool portOpen() const { return line_.open(); }

  // The configuration page's Reset: nothing known, no search, polling from terminal 00.
  void reset();
  // Opens the port `name` unless one is open; raises what the port raised.
  void open(const std::string& name);
  // Opens `name` when no port is open, at 115200 bit/s unless a speed was chosen; says so.
  void openByName(const std::string& name);
  // The search from the first speed (with a speed fixed by hand: the line held, nothing sent).
  void find();
  void cancelSearch() { search_.cancel(); }
  // "Parar": everything on the port ends and the port closes; a lost adapter's return is no
  // longer awaited.
  void stop();
  // The window closes: the port closes, and nothing reopens it.
  void letGo();

  void ask(SwitcherSetting setting) { exchange_.ask(setting); }
  // "Gravar"; what it writes is followed by a new search. With the port open and no box holding a
  // value of its list nothing is written, and the listener hears of it.
  void write();
  void choose(SwitcherSetting setting, int code, const Bytes& text) { exchange_.choose(setting, code, text); }
  void chooseOrDefault(const std::array<std::optional<int>, 3>& codes) { exchange_.chooseOrDefault(codes); }
  const SwitcherSettings& settings() const { return exchange_.settings(); }
  // The switcher's identification as the search last found it.
  const Bytes& banner() const { return search_.banner(); }
  // The three settings asked for now (see SettingsExchange::readBackNow).
  void readSettings() { exchange_.readBackNow(); }
  void readBackEveryWrite() { exchange_.readBackEveryWrite(); }

  // Test mode's "Iniciar": opens `portName` when no port is open, then polls.
  void startTestMode(const std::string& portName);
  // Test mode's "Parar"; with "AutoModoTeste" on, away from the terminal, the port closes too.
  void stopTestMode();
  bool testModeShownRunning() const { return testMode_.shownRunning(); }
  void selectTerminal(Bytes terminal) { testMode_.select(std::move(terminal)); }
  long long selectedTerminal() const { return testMode_.selectedTerminal(); }
  void clearMonitor() { testMode_.clearMonitor(); }
  void setBusObserver(BusObserver* observer) { testMode_.setObserver(observer); }

  // What the front-end shows: test mode runs only while its own page does, and the terminal's
  // page keeps the port open when test mode stops. A bring-up without a window has no page to
  // leave: until told otherwise, test mode's page counts as shown.
  void setTestPageShown(bool shown) {
    testPageShown_ = shown;
    testMode_.setPageShown(shown);
  }
  void setTerminalShown(bool shown) { terminalShown_ = shown; }
  // The terminal's page is entered: test mode stops, the line stays with its reader.
  void terminalEntered();
  // The COM names the port list shows now: a lost adapter's return is taken from them.
  void portsListed(const std::vector<Bytes>& portNames) override;

 private:
  void adapterGone(const EDeviceGone& gone);
  void receiveFailed(const std::exception_ptr& error);
  void handLineToSearch();

  // SearchListener
  void found() override;
  void noAnswer() override;
  void writeDue() override { write(); }
  void failed(const std::string& failure) override;
  // ExchangeListener
  void written() override;
  void readBackComplete() override;
  // TestModeListener
  void olderFormat() override;
  void finished() override;
  // AdapterReturnListener
  bool stillWaitingFor(const Bytes& port) override;
  void returned(const Bytes& port) override;

  ComPort& port_;
  SwitcherLine& line_;
  Dispatcher& dispatcher_;
  const ProgramSettings& settings_;
  BringUpListener& listener_;
  SwitcherSearch search_;
  SettingsExchange exchange_;
  TestMode testMode_;
  AdapterReturnWatch adapterReturn_;
  bool terminalShown_ = false;
  bool testPageShown_ = true;
  bool terminalAwaitsReturn_ = false;  // the adapter left under the terminal's page, not test mode
  bool writtenBack_ = false;      // the search under way follows a write
  bool lineDueToSearch_ = false;  // test mode's last tick hands the line to the search
};

}  // namespace lumtor
