#pragma once
// The switcher's three settings: one query at a time, the write with its new search, and the
// read-back after a write, where each reply or its timeout starts the next query. A query borrows
// the line for its reply and gives it back to the reader it came from.
#include <array>
#include <cstdint>
#include <optional>

#include "core/device/switcher_settings.h"
#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/record/session_notes.h"
#include "core/serial/switcher_line.h"

namespace lumtor {

// What a front-end may show of the exchange as it goes.
class ExchangeProgress {
 public:
  virtual ~ExchangeProgress() = default;
  // A query or the write was asked for on a closed port: nothing went out.
  virtual void queryOnClosedPort() = 0;
  // About to send the query `logText` names.
  virtual void asking(const char*) {}
  // The write starts.
  virtual void writing() {}
  // What the program knows of a setting changed, by a reply, the write or the Reset.
  virtual void settingChanged(SwitcherSetting, const SettingValue&) {}
  // The switcher answered a query with `reply`, which names no value of the setting's list.
  virtual void replyUnreadable(SwitcherSetting, const Bytes&) {}
};

// What the exchange's owner acts on.
class ExchangeListener {
 public:
  virtual ~ExchangeListener() = default;
  // The write went out: the switcher may now run at another speed.
  virtual void written() = 0;
  // All three settings are back after a write.
  virtual void readBackComplete() = 0;
};

class SettingsExchange : public LineHolder {
 public:
  SettingsExchange(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, SessionNotes* notes,
                   ExchangeProgress& progress, ExchangeListener& listener);

  void ask(SwitcherSetting setting);
  // "Gravar": the chosen values, or the defaults when nothing is known; true when it went out.
  bool write();
  // The user picked the item `code`, or typed `text` (code -1).
  void choose(SwitcherSetting setting, int code, const Bytes& text);
  // The codes to write, by setting: what is given is chosen, what is not takes its default.
  void chooseOrDefault(const std::array<std::optional<int>, 3>& codes);
  // The configuration page's Reset: nothing known, no query waits.
  void clear();
  // The switcher answered a search: a read-back that a write left due starts now.
  void switcherFound() { readBackTimer_.setEnabled(readBackDue_); }
  // Asks for every value not known now, and again each second until all three are.
  void readBackNow();
  // Every write is read back when the switcher is found again, not only a write of the defaults.
  void readBackEveryWrite() { readBackEveryWrite_ = true; }
  // Ends the read-back for good: the port it asks on is gone.
  void stopReadBack();
  const SwitcherSettings& settings() const { return settings_; }
  // A read-back is under way or due at its timer.
  bool readingBack() const { return phase_ == Phase::ReadingBack || readBackTimer_.enabled(); }

  // How long the read-back waits for each value it asks for.
  static constexpr int kReplyWaitMs = 3000;
  // The longest a read-back can take: three rounds of it, with every value missed each time.
  static constexpr int kLongestReadBackMs = 3 * (3 * kReplyWaitMs + 1000);

  void arrived(const Bytes& chunk, bool onScreen) override;
  void lineTaken() override;
  void typedByHand(const Bytes& bytes) override;

 private:
  enum class Phase : std::uint8_t {
    Idle,
    ReadingBack,  // asked for setting readBackAt_, waiting for its reply or the timeout
  };

  bool portOpenOrSay();
  void set(SwitcherSetting setting, int code, SettingValue::Origin origin);
  // The reply is in, or no longer awaited: the line goes back to the reader it was borrowed from.
  void giveLineBack();
  void readBackTick();
  // Asks for the next setting not known, or ends the round.
  void readBackNext();
  void readBackReplyMissed();
  void endReadBackRound();

  SwitcherLine& line_;
  SessionNotes* notes_;
  ExchangeProgress& progress_;
  ExchangeListener& listener_;
  Timer readBackTimer_;
  Timer replyWait_;
  SwitcherSettings settings_;
  std::optional<SwitcherSetting> waiting_;  // the query whose reply is awaited
  LineHolder* lender_ = nullptr;            // who held the line before the query borrowed it
  Bytes shownOnly_;  // what came while the communication page showed it, since the query
  Phase phase_ = Phase::Idle;
  std::size_t readBackAt_ = 0;
  bool readBackDue_ = false;  // a write with nothing known: read its values back when found
  bool readBackEveryWrite_ = false;
};

}  // namespace lumtor
