#pragma once
// The search for the switcher: "V" at each of the four speeds, a longer wait at each pass, up to
// three passes. What follows a hit is its owner's to say: the search may hold the line for one
// more wait, and then ask for the write.
#include <array>
#include <cstdint>
#include <string>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/record/session_notes.h"
#include "core/serial/switcher_line.h"
#include "core/serial/switcher_speeds.h"

namespace lumtor {

// What a front-end may show of the search as it goes; it need not show all of it.
class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  // About to try a speed: said before the port changes speed.
  virtual void tryingSpeed(const SwitcherSpeed&) {}
  // Every speed stayed silent in this pass; the next pass waits longer.
  virtual void passUnanswered() {}
  // Something answered; what follows says whether it is the switcher.
  virtual void replied(const Bytes&) {}
  // "Cancelar", or something that is no switcher answered: the search ends here.
  virtual void cancelled() = 0;
  // The port cannot run `speed` (`failure` says why): the search goes on without it, and says
  // so once.
  virtual void speedRefused(const SwitcherSpeed& speed, const std::string& failure) = 0;
};

// What the search's owner acts on.
class SearchListener {
 public:
  virtual ~SearchListener() = default;
  virtual void found() = 0;
  // Three passes without a reply.
  virtual void noAnswer() = 0;
  // The wait held after a hit has run out, and the write was asked for then.
  virtual void writeDue() = 0;
  // The port failed under the search; `failure` is what the system said.
  virtual void failed(const std::string& failure) = 0;
};

class SwitcherSearch : public LineHolder {
 public:
  SwitcherSearch(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, SessionNotes* notes,
                 SearchProgress& progress, SearchListener& listener);

  // The port is open and the line handed over: a fresh search from the first speed, unless the
  // speed is fixed by hand.
  void start(bool fixedSpeed);
  // After a write the switcher may run at another speed: search again with the same pace.
  void restart();
  // "Cancelar": a search (or the stand-by test mode's stop leaves) ends with a word in the log.
  void cancel();
  // Active without searching: what test mode's stop (or its start on a closed port) leaves, so
  // that a later "Cancelar" still has something to cancel. A tick that was due when the search
  // stopped stays idle all the same.
  void standBy() { active_ = true; }
  // Not active any more: the port is closing, or test mode took over.
  void release() { stopActive(); }
  bool active() const { return active_; }
  // The switcher's identification as the last hit read it; empty before any.
  const Bytes& banner() const { return banner_; }
  // Called on a hit: the search stays active for one more wait, and then asks for the write
  // (`thenWrite`) or ends.
  void holdForOneWait(bool thenWrite);
  // The configuration page's Reset: back to the first step, not searching, next tick soon.
  void rewind();
  // The port is gone: no further tick.
  void halt() { timer_.setEnabled(false); }

  void arrived(const Bytes& chunk, bool onScreen) override;
  void lineTaken() override { reply_.clear(); }

 private:
  // Named steps: the even step of each speed sends "V", the odd step after it checks the reply.
  enum class Phase : std::uint8_t {
    Trying,    // step_ runs from 0 to kLastCheckStep
    Held,      // a hit held for one more wait: the next tick asks for the write, or ends
  };
  static constexpr int kLastCheckStep = 7;

  void tick();
  void fresh();
  void sendIdentify();
  void checkReply();
  void hit();
  void endOfPass();
  void holdOver();
  // Not active; the tick already due, if any, only finds that out.
  void stopActive();

  SwitcherLine& line_;
  Timer timer_;
  ReceivedBytes reply_;
  bool active_ = false;
  SessionNotes* notes_;
  SearchProgress& progress_;
  SearchListener& listener_;
  Phase phase_ = Phase::Trying;
  int step_ = 0;
  int waitMs_ = 0;  // the interval from the second tick on
  bool writeAfterHold_ = false;
  Bytes banner_;
  std::array<bool, kSwitcherSpeeds.size()> refused_{};  // speeds this port's line cannot run
  bool idleTickDue_ = false;
};

}  // namespace lumtor
