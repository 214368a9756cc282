/*
 * Asks the switcher for its three settings one at a time, writes them in a single command and
 * reads them back until all are known. A query borrows the line from its holder and marks its
 * setting as waiting; arrived() fills that setting and returns the line. The read-back uses the
 * same path: readBackNext asks for the next unknown setting, and either its reply or the end of
 * the reply wait moves the round on. A round that leaves gaps arms the timer for another.
 */
#include "core/device/settings_exchange.h"

#include <iterator>

#include "core/device/commands.h"

namespace lumtor {
namespace {

struct QueryText {
  const char* logText;
  Bytes (*command)();
};
constexpr QueryText kQueries[] = {
    {" - Velocidade Baud ", QueryBaudCommand},
    {" - Velocidade 485", Query485Command},
    {" - Retorno ESC ", QueryEscCommand},
};

}  // namespace

SettingsExchange::SettingsExchange(SwitcherLine& line, EventLoop& loop, Dispatcher& dispatcher, SessionNotes* notes,
                                   ExchangeProgress& progress, ExchangeListener& listener)
    : line_(line),
      notes_(notes),
      progress_(progress),
      listener_(listener),
      readBackTimer_("tmConfig", loop, 1000),
      replyWait_("readBackReplyWait", loop, kReplyWaitMs) {
  readBackTimer_.onTimer = [this, &dispatcher] { dispatcher.run([this] { readBackTick(); }); };
  replyWait_.onTimer = [this, &dispatcher] { dispatcher.run([this] { readBackReplyMissed(); }); };
}

bool SettingsExchange::portOpenOrSay() {
  if (line_.open()) return true;
  progress_.queryOnClosedPort();
  return false;
}

void SettingsExchange::set(SwitcherSetting setting, int code, SettingValue::Origin origin) {
  const SettingValue before = settings_[setting];
  settings_.set(setting, code, origin);
  if (settings_[setting].code != before.code || settings_[setting].text != before.text) {
    progress_.settingChanged(setting, settings_[setting]);
  }
}

void SettingsExchange::choose(SwitcherSetting setting, int code, const Bytes& text) {
  if (code >= 0) {
    settings_.set(setting, code, SettingValue::Origin::Chosen);
  } else {
    settings_.type(setting, text);
  }
}

void SettingsExchange::chooseOrDefault(const std::array<std::optional<int>, 3>& codes) {
  for (SwitcherSetting setting : kSwitcherSettings) {
    const auto slot = static_cast<std::size_t>(setting);
    // A given 0 counts as given: {3, none, 0} keeps 3 and 0, and only the middle setting takes its
    // default.
    settings_.set(setting, codes[slot].value_or(kDefaultSettingCodes[slot]), SettingValue::Origin::Chosen);
  }
}

void SettingsExchange::ask(SwitcherSetting setting) {
  if (!portOpenOrSay()) return;
  const QueryText& query = kQueries[static_cast<std::size_t>(setting)];
  // What the holder had not read yet is no reply: the reply is what comes after the query.
  if (!line_.heldBy(*this)) {
    // Skipped when an earlier query still holds the line: the lender noted then stays noted and
    // gets the line back.
    LineHolder* lender = line_.holder();
    line_.handTo(this);
    lender_ = lender;
  }
  waiting_.reset();
  shownOnly_.clear();
  progress_.asking(query.logText);
  try {
    line_.send(query.command());
  } catch (...) {
    giveLineBack();
    throw;
  }
  waiting_ = setting;
}

void SettingsExchange::arrived(const Bytes& chunk, bool onScreen) {
  if (!waiting_) return;
  // The communication page's chunks belong to it; the reply is taken from the first chunk after
  // it, and is the first byte that came since the query.
  if (onScreen) {
    // Only the first byte is kept: "3" shown on screen and then "x" off screen gives the reply
    // "3".
    if (shownOnly_.empty()) shownOnly_ = chunk.substr(0, 1);
    return;
  }
  const Bytes& reply = shownOnly_.empty() ? chunk : shownOnly_;
  // Only the first byte counts; the rest of the reply is dropped with it.
  const SwitcherSetting setting = *waiting_;
  set(setting, QueryReplyIndex(reply), SettingValue::Origin::ReadBack);
  if (!settings_[setting].known()) progress_.replyUnreadable(setting, reply.substr(0, 1));
  giveLineBack();
  // Looks at the setting the round stands at, not the one just answered. If that is still unknown,
  // the reply wait keeps running and moves the round on.
  if (phase_ == Phase::ReadingBack && settings_[kSwitcherSettings[readBackAt_]].known()) {
    replyWait_.setEnabled(false);
    ++readBackAt_;
    readBackNext();
  }
}

void SettingsExchange::giveLineBack() {
  waiting_.reset();
  shownOnly_.clear();
  LineHolder* lender = lender_;
  lender_ = nullptr;
  // A holder that has taken the line since keeps it.
  if (line_.heldBy(*this)) line_.handTo(lender);
}

// The line already belongs to another holder, so the loan is forgotten rather than returned. A
// read-back under way goes on when its reply wait runs out.
void SettingsExchange::lineTaken() {
  waiting_.reset();
  shownOnly_.clear();
  lender_ = nullptr;
}

void SettingsExchange::typedByHand(const Bytes& bytes) {
  // The switcher's answer to an identify typed by hand answers no query.
  if (bytes == "V") giveLineBack();
}

bool SettingsExchange::write() {
  using enum SwitcherSetting;
  if (!portOpenOrSay()) return false;
  progress_.writing();
  if (settings_.noneKnown()) {
    for (SwitcherSetting setting : kSwitcherSettings) {
      set(setting, kDefaultSettingCodes[static_cast<std::size_t>(setting)], SettingValue::Origin::Chosen);
    }
    readBackDue_ = true;
  }
  // A code of -1 leaves its field out: 3, -1 and 1 give "XYZB3E1F" and two ESC.
  Bytes command = WriteConfigCommand(settings_[SerialSpeed].code, settings_[Rs485Speed].code, settings_[EscVersion].code);
  bool sent = false;
  if (!command.empty()) {
    line_.send(command);
    if (notes_) notes_->note(record::StateChange::Written, cp1252ToUtf8(settings_.summary()));
    if (readBackEveryWrite_) readBackDue_ = true;
    giveLineBack();
    sent = true;
    listener_.written();
  }
  // Cleared only after the note and the listener have had the written values. The read-back skips
  // known settings, so without this it would ask for nothing. A send that throws leaves the values
  // in place.
  for (SwitcherSetting setting : kSwitcherSettings) set(setting, -1, SettingValue::Origin::NotKnown);
  return sent;
}

void SettingsExchange::readBackNow() {
  readBackDue_ = true;
  readBackTick();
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
    if (settings_[setting].known()) continue;
    try {
      ask(setting);
    } catch (...) {
      phase_ = Phase::Idle;  // the error report shows the failure; the read-back ends with it
      throw;
    }
    // A closed port was said in the log; its value stays unknown until the wait runs out.
    replyWait_.setEnabled(true);
    // One query at a time: arrived() or readBackReplyMissed() continues from here.
    return;
  }
  endReadBackRound();
}

// The query is not withdrawn. After the last setting, a late reply can still fill its value, and
// the next round then skips it.
void SettingsExchange::readBackReplyMissed() {
  replyWait_.setEnabled(false);
  ++readBackAt_;
  readBackNext();
}

void SettingsExchange::endReadBackRound() {
  phase_ = Phase::Idle;
  if (!settings_.allKnown()) {
    // Rounds are not counted; they repeat while a value is missing, until stopReadBack() or a
    // failed query ends them.
    readBackTimer_.setEnabled(true);
    return;
  }
  readBackDue_ = false;
  if (notes_) notes_->note(record::StateChange::ReadBack, cp1252ToUtf8(settings_.summary()));
  listener_.readBackComplete();
}

// Ends only the round and its timers. A query already sent keeps waiting and holding the line;
// clear() gives that back.
void SettingsExchange::stopReadBack() {
  phase_ = Phase::Idle;
  replyWait_.setEnabled(false);
  readBackTimer_.setEnabled(false);
}

void SettingsExchange::clear() {
  for (SwitcherSetting setting : kSwitcherSettings) set(setting, -1, SettingValue::Origin::NotKnown);
  giveLineBack();
}

}  // namespace lumtor
