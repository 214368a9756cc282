#pragma once
// The switcher's three settings: one query at a time, the write with its new search, and the
// read-back after a write, where each reply or its timeout starts the next query.
#include <cstdint>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/record/session_notes.h"
#include "core/serial/switcher_line.h"

namespace lumtor {

enum class SwitcherSetting : std::uint8_t { SerialSpeed, Rs485Speed, EscVersion };
inline constexpr SwitcherSetting kSwitcherSettings[] = {SwitcherSetting::SerialSpeed, SwitcherSetting::Rs485Speed,
                                                        SwitcherSetting::EscVersion};

// The three boxes that show the settings and take the user's choice.
class SettingBoxes {
 public:
  virtual ~SettingBoxes() = default;
  virtual const Bytes& text(SwitcherSetting setting) const = 0;
  virtual int index(SwitcherSetting setting) const = 0;
  // -1 or an index past the items empties the box.
  virtual void select(SwitcherSetting setting, int index) = 0;
};

class ExchangeListener {
 public:
  virtual ~ExchangeListener() = default;
  // A query or the write was asked for on a closed port.
  virtual void portClosed() = 0;
  // About to send the query `logText` names.
  virtual void asking(const char* logText) = 0;
  // The write starts.
  virtual void writing() = 0;
  // The write went out: the switcher may now run at another speed.
  virtual void written() = 0;
  // All three settings are back after a write.
  virtual void readBackComplete() = 0;
};

class SettingsExchange {
 public:
  SettingsExchange(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, SettingBoxes& boxes, SessionNotes* notes,
                   ExchangeListener& listener);

  void ask(SwitcherSetting setting);
  void write();
  // What arrived while no terminal is shown: the first byte answers the query that waits.
  void takeReply();
  // "V" was typed on the terminal: its reply belongs to no box.
  void expectTypedIdentify() { waiting_ = Query::TypedIdentify; }
  // The configuration page's Reset: the boxes empty, no query waits.
  void clear();
  // The switcher answered a search: a read-back that a write left due starts now.
  void switcherFound() { readBackTimer_.setEnabled(readBackDue_); }
  // Ends the read-back for good: the port it asks on is gone.
  void stopReadBack();

  // How long the read-back waits for each value it asks for.
  static constexpr int kReplyWaitMs = 3000;

 private:
  enum class Query : std::uint8_t { None, SerialSpeed, Rs485Speed, EscVersion, TypedIdentify };
  enum class Phase : std::uint8_t {
    Idle,
    ReadingBack,  // asked for setting readBackAt_, waiting for its reply or the timeout
  };

  bool portOpenOrSay();
  void readBackTick();
  // Asks for the next setting whose box is empty, or ends the round.
  void readBackNext();
  void readBackReplyMissed();
  void endReadBackRound();
  std::string settingsShown() const;

  SwitcherLine& line_;
  SettingBoxes& boxes_;
  SessionNotes* notes_;
  ExchangeListener& listener_;
  Timer readBackTimer_;
  Timer replyWait_;
  Query waiting_ = Query::None;
  Phase phase_ = Phase::Idle;
  std::size_t readBackAt_ = 0;
  bool readBackDue_ = false;  // a write with nothing chosen: read its values back when found
};

}  // namespace lumtor
