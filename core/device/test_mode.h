#pragma once
// Test mode: poll terminals 00 to 10 one after another, tell their status and keys, echo the keys
// on their displays.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/device/commands.h"
#include "core/device/polled_terminals.h"
#include "core/device/terminal_events.h"
#include "core/device/bus_observer.h"
#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/record/session_notes.h"
#include "core/serial/switcher_line.h"

namespace lumtor {

// What a front-end may show of test mode as it runs.
class TestModeProgress {
 public:
  virtual ~TestModeProgress() = default;
  // Test mode shows itself started ("Parar" offered) or stopped ("Iniciar" offered).
  virtual void shownRunning(bool running) = 0;
  // A terminal answered its poll: on line or off line.
  virtual void statusRead(int, bool) {}
  // A key came from a terminal (any address, also one without a row); the data is the event's
  // bytes from the address's second digit on, up to four.
  virtual void keyRead(int, char, const Bytes&) {}
  // The selected terminal, as its label shows it.
  virtual void selected(const Bytes&) {}
  // Every terminal's status and key forgotten.
  virtual void monitorCleared() {}
  // Nothing readable has come from the switcher for a while; polling goes on. Said once, until
  // the switcher is heard again.
  virtual void switcherSilent() {}
  // The switcher that fell silent is heard again.
  virtual void switcherAnswering() {}
  // The keys' echo did not reach the line (`failure` says why); the keys stay shown and polling
  // goes on, so the window keeps it quiet.
  virtual void echoFailed(const std::string& failure) = 0;
};

// What test mode's owner acts on.
class TestModeListener {
 public:
  virtual ~TestModeListener() = default;
  // The switcher answered a poll in the older ESC 2.0 format, which test mode cannot read.
  virtual void olderFormat() = 0;
  // Test mode ended by itself: a search took the line or its page was left.
  virtual void finished() = 0;
};

class TestMode : public LineHolder, private TerminalEventSink {
 public:
  TestMode(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, const Bytes& displayFill, SessionNotes* notes,
           TestModeProgress& progress, TestModeListener& listener);

  // How long a poll waits for its answer before the next terminal is polled. The simulator on a
  // pseudo-terminal answers in under a millisecond (0.3 ms typical); a real line adds the USB
  // adapter's latency timer (16 ms by default, a few times that at most), the switcher's own
  // exchange with the terminal on the RS-485 side and up to one tick before the answer is read.
  // 300 ms leaves room for all of it several times over while a whole round of eleven silent
  // terminals still takes only a few seconds. Against `lumtor-sim --late 250` every poll is still
  // paced by its answer (one every 252 ms); a switcher later than the reply time still shows, its
  // answers then freeing polls while the next is already out.
  static constexpr int kReplyTimeMs = 300;
  // Ten polls in a row without anything readable: the switcher is not answering.
  static constexpr int kSilenceMs = 10 * kReplyTimeMs;

  // The port is open and the line handed over (or the port could not be named): polling starts
  // from terminal 00.
  void start();
  // A search has taken the line: a running test mode ends after its next tick.
  void giveWayToSearch() { searchStarted_ = true; }
  // "Parar": no more polls, the monitor cleared.
  void stop();
  // Adapter gone: a test mode shown running ends as it ends by itself; says whether it was.
  bool abandon();
  // The port was closed by "Parar" on the port page: "Iniciar" is offered again. A tick already
  // under way still comes.
  void portClosed();
  // The configuration page's Reset: the next poll goes to terminal 00 at the next tick.
  void rewind();
  void clearMonitor();
  // Which page shows: test mode goes on only while its own page does.
  void setPageShown(bool shown) { pageShown_ = shown; }
  // The user picks a row of the monitor; `terminal` is that row's first cell.
  void select(Bytes terminal);
  long long selectedTerminal() const;
  bool shownRunning() const { return phase_ != Phase::Idle; }
  // A tick is due: the line's events are read at it.
  bool ticking() const { return timer_.enabled(); }
  // Told of every poll, answer, key and dropped byte; null for nobody.
  void setObserver(BusObserver* observer) { observer_ = observer; }

  void arrived(const Bytes& chunk, bool onScreen) override;
  void lineTaken() override { events_.clear(); }

 private:
  enum class Phase : std::uint8_t {
    Idle,            // "Iniciar" offered
    Running,         // started on an open port
    WaitingForPort,  // started without an open port: "Parar" is the way back
  };
  enum class Status : std::uint8_t { Unknown, OnLine, OffLine };

  void tick();
  void finish();
  // The whole of what arrived since the poll went out is the older format's two-byte answer.
  bool olderFormatAnswered() const;
  // A poll left unanswered for the reply time gives way to the next one.
  void pollAgainIfUnanswered();
  void sendPoll();
  // Something readable came from the switcher.
  void heard();
  void sayWhenSilent();
  // The passes' events.
  void statusEvent(std::optional<int> address, bool onLine) override;
  void keyEvent(int address, char key, std::size_t at) override;
  void thrownAway(std::size_t count) override;
  void showStatus(int terminal, bool onLine);
  // Queues a key's echo; the echoes of a tick leave in one write, in the order of the keys,
  // before the tick's poll. One write per key costs a system call and a wake-up of the driver
  // each, which at full line speed is most of test mode's processor time.
  void echoKey(int address, char key);
  void sendEchoes();

  SwitcherLine& line_;
  EventLoop& loop_;
  Timer timer_;
  ReceivedBytes events_;
  bool searchStarted_ = false;
  const Bytes& fill_;
  SessionNotes* notes_;
  TestModeProgress& progress_;
  TestModeListener& listener_;
  Phase phase_ = Phase::Idle;
  bool pageShown_ = true;  // its owner says when its page is not shown
  int nextPoll_ = 0;
  bool pollDue_ = false;
  bool pollOutstanding_ = false;
  std::int64_t polledAtMs_ = 0;
  // Bytes at the front that were already waiting when the poll went out: no answer to it.
  std::size_t waitingAtPoll_ = 0;
  std::int64_t heardAtMs_ = 0;
  bool silent_ = false;
  std::array<Status, kLastPolledTerminal + 1> statuses_{};
  Bytes selection_ = "00";
  Bytes echoes_;
  BusObserver* observer_ = nullptr;
};

}  // namespace lumtor
