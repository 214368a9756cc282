/*
 * Queries, writes and reads back the three settings, with the boxes as the working state. A query
 * records in waiting_ which box the next reply fills; a write sends the boxes' choices and then
 * empties them. A write with nothing chosen also leaves a read-back due, which switcherFound()
 * starts through readBackTimer_. The read-back then asks for one empty box at a time, moved on by
 * takeReply() or by the replyWait_ timeout, and repeats its rounds until no box is empty.
 */
#include "core/device/settings_exchange.h"

#include <iterator>

#include "core/device/commands.h"

namespace lumtor {
namespace {

// What "Gravar" writes when nothing is chosen: 115200 bit/s, 345 kbit/s, ESC return 3.0.
constexpr int kDefaultBaud = 1;
constexpr int kDefault485 = 1;
constexpr int kDefaultEsc = 0;

struct QueryText {
  const char* logText;
  Bytes (*command)();
};
// Indexed by SwitcherSetting, so the rows must keep that enum's order.
constexpr QueryText kQueries[] = {
    {" - Velocidade Baud ", QueryBaudCommand},
    {" - Velocidade 485", Query485Command},
    {" - Retorno ESC ", QueryEscCommand},
};

}  // namespace

SettingsExchange::SettingsExchange(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, SettingBoxes& boxes, SessionNotes* notes,
                                   ExchangeListener& listener)
    : line_(line),
      boxes_(boxes),
      notes_(notes),
      listener_(listener),
      readBackTimer_("tmConfig", loop, 1000),
      replyWait_("readBackReplyWait", loop, kReplyWaitMs) {
  readBackTimer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { readBackTick(); }); };
  replyWait_.onTimer = [this, &dispatcher] { dispatcher.run([this] { readBackReplyMissed(); }); };
}

bool SettingsExchange::portOpenOrSay() {
  if (line_.open()) return true;
  listener_.portClosed();
  return false;
}

void SettingsExchange::ask(SwitcherSetting setting) {
  if (!portOpenOrSay()) return;
  const QueryText& query = kQueries[static_cast<std::size_t>(setting)];
  // Only the first byte of a reply counts, so bytes left from earlier traffic would be taken as
  // this query's answer.
  line_.received().clear();
  listener_.asking(query.logText);
  line_.send(query.command());
  // Query has None at 0, so each setting sits one higher: EscVersion is 2 as a setting and 3 here.
  // Set after the send, so a send that throws leaves waiting_ as it was.
  waiting_ = static_cast<Query>(static_cast<int>(setting) + 1);
}

std::string SettingsExchange::settingsShown() const {
  using enum SwitcherSetting;
  return cp1252ToUtf8(boxes_.text(SerialSpeed) + ", " + boxes_.text(Rs485Speed) + ", " + boxes_.text(EscVersion));
}

void SettingsExchange::takeReply() {
  Bytes& reply = line_.received();
  if (waiting_ == Query::None || waiting_ == Query::TypedIdentify || reply.empty()) return;
  // Only the first byte counts; the rest of the reply is dropped with it.
  boxes_.select(static_cast<SwitcherSetting>(static_cast<int>(waiting_) - 1), QueryReplyIndex(reply));
  waiting_ = Query::None;
  reply.clear();
  // A reply that leaves the awaited box empty does not move the round on; the replyWait_ timeout
  // does.
  if (phase_ == Phase::ReadingBack && !boxes_.text(kSwitcherSettings[readBackAt_]).empty()) {
    replyWait_.setEnabled(false);
    ++readBackAt_;
    readBackNext();
  }
}

void SettingsExchange::write() {
  using enum SwitcherSetting;
  if (!portOpenOrSay()) return;
  listener_.writing();
  // The defaults apply only when all three boxes are empty; a partial choice goes to
  // WriteConfigCommand as it stands.
  if (boxes_.text(SerialSpeed).empty() && boxes_.text(Rs485Speed).empty() && boxes_.text(EscVersion).empty()) {
    boxes_.select(SerialSpeed, kDefaultBaud);
    boxes_.select(Rs485Speed, kDefault485);
    boxes_.select(EscVersion, kDefaultEsc);
    readBackDue_ = true;
  }
  Bytes command = WriteConfigCommand(boxes_.index(SerialSpeed), boxes_.index(Rs485Speed), boxes_.index(EscVersion));
  if (!command.empty()) {
    line_.send(command);
    // Must come before the boxes are emptied below, since the note takes its text from them.
    if (notes_) notes_->note(record::StateChange::Written, settingsShown());
    waiting_ = Query::None;
    listener_.written();
  }
  for (SwitcherSetting setting : kSwitcherSettings) boxes_.select(setting, -1);
}

void SettingsExchange::readBackTick() {
  readBackTimer_.setEnabled(false);
  phase_ = Phase::ReadingBack;
  readBackAt_ = 0;
  readBackNext();
}

void SettingsExchange::readBackNext() {
  for (; readBackAt_ < std::size(kSwitcherSettings); ++readBackAt_) {
    SwitcherSetting setting = kSwitcherSettings[readBackAt_];
    if (!boxes_.text(setting).empty()) continue;
    try {
      ask(setting);
    } catch (...) {
      phase_ = Phase::Idle;  // the error report shows the failure; the read-back ends with it
      throw;
    }
    // A closed port was said in the log; its box stays empty until the wait runs out.
    replyWait_.setEnabled(true);
    return;
  }
  endReadBackRound();
}

// The setting passed over keeps its empty box, so the next round asks for it again.
void SettingsExchange::readBackReplyMissed() {
  replyWait_.setEnabled(false);
  ++readBackAt_;
  readBackNext();
}

void SettingsExchange::endReadBackRound() {
  phase_ = Phase::Idle;
  for (SwitcherSetting setting : kSwitcherSettings) {
    if (boxes_.text(setting).empty()) {
      // One value still missing is enough for another round, a timer interval (1000 ms) later;
      // filled boxes are skipped in it.
      readBackTimer_.setEnabled(true);
      return;
    }
  }
  readBackDue_ = false;
  if (notes_) notes_->note(record::StateChange::ReadBack, settingsShown());
  listener_.readBackComplete();
}

void SettingsExchange::stopReadBack() {
  phase_ = Phase::Idle;
  replyWait_.setEnabled(false);
  readBackTimer_.setEnabled(false);
}

// A read-back round under way is not stopped here: the reply to its open query is now ignored, and
// replyWait_ carries it to the next setting.
void SettingsExchange::clear() {
  for (SwitcherSetting setting : kSwitcherSettings) boxes_.select(setting, -1);
  waiting_ = Query::None;
}

}  // namespace lumtor
