/*
 * Drives one switcher through a goal (find, read, write, test or commission) and gathers the
 * steps, reasons and exit code of the result. start() opens the port and begins the search; from
 * then on the bring-up calls the listener methods, and each either asks for the next stage or
 * settles the verdict. Failures are collected by fail(), which only worsens endingWith_, while
 * endSoon() arms a timer so that end() runs from the loop and not inside the handler that decided
 * it. Timers bound the read-back and the test mode, and done_ makes the end happen once.
 */
#include "core/commissioning/commissioning_run.h"

#include <algorithm>

#include "core/device/commands.h"
#include "core/network/network_address.h"
#include "core/diagnostics/figures_text.h"
#include "core/diagnostics/installation_report.h"
#include "core/platform/advised_error.h"
#include "core/ports/port_watch.h"
#include "core/serial/serial_failure.h"
#include "core/serial/switcher_speeds.h"

namespace lumtor {

// Walks the exits from worst to best and returns the first that either side holds. With Passed and
// CheckFailed the loop gets past NoSwitcher and stops at CheckFailed, whichever argument carries
// it.
RunExit worstOf(RunExit a, RunExit b) {
  constexpr RunExit kOrder[] = {RunExit::Interrupted, RunExit::Usage, RunExit::PortNotOpened, RunExit::NoSwitcher,
                                RunExit::CheckFailed, RunExit::Passed};
  for (RunExit exit : kOrder) {
    if (a == exit || b == exit) return exit;
  }
  return a;
}

namespace {

std::string settingName(SwitcherSetting setting) {
  switch (setting) {
    case SwitcherSetting::SerialSpeed: return "baud";
    case SwitcherSetting::Rs485Speed: return "RS-485 speed";
    case SwitcherSetting::EscVersion: break;
  }
  return "ESC return";
}

// Where an interrupted run stood.
std::string phaseText(SwitcherBringUp::Phase phase) {
  switch (phase) {
    case SwitcherBringUp::Phase::Closed: return "with the port closed";
    case SwitcherBringUp::Phase::Open: return "with the port open";
    case SwitcherBringUp::Phase::Searching: return "while searching";
    case SwitcherBringUp::Phase::WritingBack: return "while searching again after the write";
    case SwitcherBringUp::Phase::ReadingBack: return "while reading the settings back";
    case SwitcherBringUp::Phase::Testing: break;
  }
  return "in test mode";
}

std::string valueText(const SettingValue& value) {
  return value.known() ? cp1252ToUtf8(value.text) : std::string("nothing");
}

}  // namespace

// Goes through the settings in the order of kSwitcherSettings. With the RS-485 speed left out of
// the write, the middle part becomes "RS-485 speed kept" between the two values sent.
std::string writtenText(const SwitcherSettings& written) {
  std::string text;
  for (SwitcherSetting setting : kSwitcherSettings) {
    const SettingValue& value = written[setting];
    text += (text.empty() ? "" : ", ") + (value.known() ? cp1252ToUtf8(value.text) : settingName(setting) + " kept");
  }
  return text;
}

// The session is given the dispatcher and the settings, and its recorder watches the log, so the
// header declares those three before session_: they are built before it and destroyed after it.
// The initializers follow that declaration order; keep the two in step.
CommissioningRun::CommissioningRun(RunPlan plan, SerialDevice& device, EventLoop& loop, SerialPortSource& ports,
                                   SessionFiles* records, RunProgress* progress)
    : plan_(std::move(plan)),
      device_(device),
      loop_(loop),
      ports_(ports),
      progress_(progress),
      dispatcher_(*this),
      session_(device, loop, dispatcher_, *this, records, settings_, *this),
      records_(records),
      testTime_("testModeTime", loop, 1000),
      testCountdown_("testModeCountdown", loop, 1000),
      readBackLimit_("readBackLimit", loop, SettingsExchange::kLongestReadBackMs),
      ending_("runEnd", loop, 1) {
  // These two flags let the bring-up chain the stages by itself: Write and Commission write after
  // the search, and only Commission goes on into test mode. A Test goal leaves both off and has
  // its test mode started from this class.
  settings_.autoWrite = writeGoal();
  settings_.autoTest = plan_.goal == RunGoal::Commission;
  // The default fill, as an empty "TM" box gives it.
  session_.messages.setFillLength({});
  session_.recorder.watch(log_);
  session_.port.OnNote = [this](const Bytes& note) { lineNoted(note); };
  // What was written is checked against what the switcher reports afterwards.
  session_.bringUp.readBackEveryWrite();
  testTime_.onTimer = [this] { dispatcher_.run([this] { testModeOver(); }); };
  testCountdown_.onTimer = [this] {
    // Stops at 1 because testTime_, not this count, ends the test: from 3 s the ticks say 2, 1 and
    // then 1 again if one comes before the end.
    secondsLeft_ = std::max(secondsLeft_ - 1, 1);
    say("test mode, " + std::to_string(secondsLeft_) + " s left");
  };
  // Without this limit a switcher that falls silent during the read-back would leave the run
  // waiting for readBackComplete(). The timer switches itself off first, so the failure is told
  // once.
  readBackLimit_.onTimer = [this] {
    readBackLimit_.setEnabled(false);
    fail(RunExit::CheckFailed, "the switcher did not report its three settings within " +
                                   std::to_string(SettingsExchange::kLongestReadBackMs / 1000) + " s");
    endSoon(RunExit::CheckFailed);
  };
  ending_.onTimer = [this] { end(); };
}

void CommissioningRun::start() {
  try {
    session_.bringUp.reset();
    session_.bringUp.open(plan_.port);
  } catch (...) {
    // Noted on the failing path too, so that the outcome can name the adapter of a port that did
    // not open.
    noteDevice();
    fail(RunExit::PortNotOpened, cp1252ToUtf8(openFailureText(plan_.port, std::current_exception())));
    endSoon(RunExit::PortNotOpened);
    return;
  }
  noteDevice();
  step("opened " + plan_.port);
  if (refusedAtFixedSpeed()) return;
  // Must come before find(): the automatic write follows the search without asking this class
  // again, so the values have to be chosen by then.
  if (writeGoal()) chooseValuesToWrite();
  session_.bringUp.find();
}

void CommissioningRun::refuse(RunExit exit, std::string reason) {
  fail(exit, std::move(reason));
  endSoon(exit);
}

// Called after the end, when fail() ignores everything, so it changes the outcome directly. A
// Passed run becomes CheckFailed, while an Interrupted one keeps its worse exit.
void CommissioningRun::reportFailed(const std::string& reason) {
  outcome_.reasons.push_back("the report was not written: " + reason);
  outcome_.exit = worstOf(outcome_.exit, RunExit::CheckFailed);
}

void CommissioningRun::noteDevice() {
  try {
    if (auto entry = listedEntryOf(ports_, plan_.port)) outcome_.entry = std::move(*entry);
  } catch (...) {
    // The port's details stay unknown; the run goes on.
    quietFailure("the port list could not be read: " + errorReportText(std::current_exception()));
  }
}

void CommissioningRun::chooseValuesToWrite() {
  // Nothing given: the boxes stay empty and the write is the window's automatic one, defaults
  // included. Anything given: what is missing takes its default.
  const bool fixed = device_.speedFixed();
  // At a fixed speed the early return is not taken even with no values given, since the automatic
  // write would include the switcher's speed. The defaults are then chosen here for all the
  // settings, and the serial speed is taken out again below.
  if (!fixed && std::none_of(plan_.values.begin(), plan_.values.end(), [](const auto& v) { return v.has_value(); })) return;
  session_.bringUp.chooseOrDefault(plan_.values);
  // At a server's fixed speed the write leaves the switcher's speed out, so that it stays where
  // the server's line is.
  if (fixed && !plan_.values[static_cast<std::size_t>(SwitcherSetting::SerialSpeed)]) {
    session_.bringUp.choose(SwitcherSetting::SerialSpeed, -1, {});
  }
}

// Refuses only when all four hold: the goal writes, a speed was given by hand, the technician did
// not say the server's line will follow, and the port's speed is fixed. In the other cases the run
// goes on.
bool CommissioningRun::refusedAtFixedSpeed() {
  const std::optional<int>& baud = plan_.values[static_cast<std::size_t>(SwitcherSetting::SerialSpeed)];
  if (!writeGoal() || !baud || plan_.serverFollows || !device_.speedFixed()) return false;
  const std::string speed = settingValueName(SwitcherSetting::SerialSpeed, *baud);
  fail(RunExit::Usage, "the network port " + serverName() + " runs at its server's fixed speed, which the program " +
                           "cannot change: writing --baud " + speed +
                           " would move the switcher to a speed the server's line does not run, so nothing was sent; "
                           "leave --baud out to keep the switcher's speed, or give --server-follows if you set the "
                           "server's line to " + speed + " bit/s yourself");
  endSoon(RunExit::Usage);
  return true;
}

void CommissioningRun::lineNoted(const Bytes& note) {
  log_.addLine(note);  // the record keeps it as the window's log does
  // Only the first note of a fixed-speed port is kept and shown to the technician; later ones
  // still reach the log.
  if (!device_.speedFixed() || !outcome_.fixedSpeedNote.empty()) return;
  outcome_.fixedSpeedNote = cp1252ToUtf8(note);
  if (progress_) progress_->noted(plan_.port, outcome_.fixedSpeedNote);
}

// Does nothing once a speed is known or when the reply named none. The empty text returned for a
// negative code also keeps std::stoi from throwing on it.
void CommissioningRun::learnLineSpeed(const SwitcherSettings& reported) {
  const SettingValue& baud = reported[SwitcherSetting::SerialSpeed];
  const std::string speed = baud.code >= 0 ? settingValueName(SwitcherSetting::SerialSpeed, baud.code) : std::string();
  if (outcome_.speedFound || speed.empty()) return;
  outcome_.speedFound = std::stoi(speed);
  log_.addLine("Velocidade da linha do servidor: "_cp + speed + " bit/s, a que a Comutadora informa."_cp);
}

// Takes the first of the port's name and its listed device name that parses as a network address,
// and falls back to the name the plan gave.
std::string CommissioningRun::serverName() const {
  for (const std::string& where : {plan_.port, outcome_.entry.deviceName}) {
    if (const std::optional<NetworkAddress> address = parseNetworkAddress(where)) return shownAddress(*address);
  }
  return plan_.port;
}

// Ends at once instead of through endSoon(). Interrupted is the worst exit, so it also replaces a
// verdict already waiting for the ending timer, while the reasons gathered before it stay.
void CommissioningRun::interrupt() {
  if (done_) return;
  fail(RunExit::Interrupted, "interrupted " + phaseText(session_.bringUp.phase()));
  end();
}

// Records a reason and ends nothing, so that one check can report several faults; the caller has
// to follow it with endSoon() or end().
void CommissioningRun::fail(RunExit exit, std::string reason) {
  // The verdict is given at the end; what the closing port leaves behind changes nothing of it.
  if (done_) return;
  outcome_.reasons.push_back(std::move(reason));
  endingWith_ = worstOf(endingWith_, exit);
}

// Cannot undo a failure: endSoon() keeps the worse exit, so after a mismatch in settingsBack() the
// run still ends as CheckFailed.
void CommissioningRun::pass() { endSoon(RunExit::Passed); }

void CommissioningRun::endSoon(RunExit exit) {
  endingWith_ = worstOf(endingWith_, exit);
  ending_.setEnabled(true);
}

// The timer is switched off even when the run is done, because a handler called while the port
// closes may have armed it again through endSoon(); that second call then stops at done_.
void CommissioningRun::end() {
  ending_.setEnabled(false);
  if (done_) return;
  done_ = true;
  testTime_.setEnabled(false);
  testCountdown_.setEnabled(false);
  readBackLimit_.setEnabled(false);
  if (session_.bringUp.testModeShownRunning()) session_.bringUp.stopTestMode();
  // Test mode cut short (Ctrl-C, a lost adapter, ESC 2.0) still ran for as long as it did.
  if (testStartedMs_ && outcome_.testModeMs == 0) outcome_.testModeMs = loop_.nowMs() - *testStartedMs_;
  // Copied before the port is stopped, so that an endSoon() from a handler during the closing
  // cannot change the exit already given.
  outcome_.exit = endingWith_;
  if (session_.port.Connected()) session_.bringUp.stop();
  // Comes last: the owner finds the exit set and the port already told to stop.
  if (onDone) onDone();
}

void CommissioningRun::step(std::string text) { outcome_.steps.push_back(std::move(text)); }

void CommissioningRun::say(const std::string& text) {
  if (progress_) progress_->progress(plan_.port, text);
}

void CommissioningRun::tryingSpeed(const SwitcherSpeed& speed) {
  say("trying " + std::to_string(speed.bitsPerSecond) + " bit/s, pass " + std::to_string(pass_) + " of 3");
}

void CommissioningRun::found(bool afterWrite) {
  // At a server's fixed speed the speed tried changed nothing: the switcher's own settings tell
  // the line's, and the settings are read for it where the goal reads none.
  const bool fixed = device_.speedFixed();
  const std::string where = fixed ? "the server's fixed speed" : std::to_string(session_.port.lineSpeed()) + " bit/s";
  step("found at " + where);
  if (afterWrite) {
    // The read-back follows; the speed found stays the one before the write.
    say("found again at " + where + "; reading the settings back");
    return;
  }
  outcome_.banner = identificationText(session_.bringUp.banner());
  if (!fixed) outcome_.speedFound = session_.port.lineSpeed();
  const bool askSpeed = fixed && (plan_.goal == RunGoal::Find || plan_.goal == RunGoal::Test);
  if (askSpeed) {
    // readBackComplete() clears this flag and carries on with the goal: Test starts its test mode
    // there and Find passes. The limit armed below covers a switcher that was found but does not
    // report its settings.
    askingLineSpeed_ = true;
    say("asking the switcher its speed");
    readBackLimit_.setEnabled(true);
    session_.bringUp.readSettings();
    return;
  }
  switch (plan_.goal) {
    case RunGoal::Find: pass(); break;
    case RunGoal::Read:
      say("reading the settings");
      readBackLimit_.setEnabled(true);
      session_.bringUp.readSettings();
      break;
    case RunGoal::Test: session_.bringUp.startTestMode(plan_.port); break;
    case RunGoal::Write:
    case RunGoal::Commission: break;  // the bring-up's automatic write is due one wait later
  }
}

// Not a failure of the run: the speed is listed as skipped and the exit stays as it was.
void CommissioningRun::speedRefused(const SwitcherSpeed& speed, const std::string& failure) {
  outcome_.speedsSkipped.push_back(speed.bitsPerSecond);
  step("skipped " + std::to_string(speed.bitsPerSecond) + " bit/s, which the port cannot run");
  quietFailure("the port cannot run " + std::to_string(speed.bitsPerSecond) + " bit/s (" + failure +
               "); the search goes on without it");
}

void CommissioningRun::cancelled() {
  fail(RunExit::NoSwitcher, "something answered at " + std::to_string(session_.port.lineSpeed()) + " bit/s, but not a switcher");
  endSoon(RunExit::NoSwitcher);
}

void CommissioningRun::noAnswer() {
  std::string reason = "no switcher answered at any of the four speeds in three passes";
  // Asked before speedFixed(), so that a port for which both hold gets the more telling reason.
  if (device_.serverSilent()) {
    reason = "no switcher answered: the server " + serverName() +
             " accepted the connection and never sent a byte, neither Telnet nor data of its line; it is a plain "
             "TCP port whose switcher is silent or runs at another speed than the server's, or no serial device server";
  } else if (device_.speedFixed()) {
    reason = "no switcher answered at the fixed speed of the server " + serverName() + " in three passes";
  }
  fail(RunExit::NoSwitcher, reason);
  endSoon(RunExit::NoSwitcher);
}

void CommissioningRun::searchFailed(const std::string& failure) {
  fail(RunExit::CheckFailed, "the port failed during the search: " + failure);
  endSoon(RunExit::CheckFailed);
}

void CommissioningRun::queryOnClosedPort() {
  fail(RunExit::CheckFailed, "the port closed before the settings were read");
  endSoon(RunExit::CheckFailed);
}

void CommissioningRun::replyUnreadable(SwitcherSetting setting, const Bytes& reply) {
  unreadable_[static_cast<std::size_t>(setting)] = reply;
  // A switcher that has answered every query, one of them with no value, will not answer
  // otherwise: the run ends with what it said rather than at the read-back's limit.
  if (!readBackLimit_.enabled()) return;
  const SwitcherSettings& known = session_.bringUp.settings();
  // Waits until each setting has either a value or an unreadable reply. With the baud and the ESC
  // return known and only the RS-485 speed unreadable, the loop finds nothing outstanding and the
  // run ends with one reason.
  for (SwitcherSetting each : kSwitcherSettings) {
    if (!known[each].known() && !unreadable_[static_cast<std::size_t>(each)]) return;
  }
  readBackLimit_.setEnabled(false);
  // Keeps the values that could be read, so the report still shows them although the run fails.
  outcome_.readBack = known;
  for (SwitcherSetting each : kSwitcherSettings) {
    // A setting that answered badly once but has a value now is not reported.
    if (const auto& said = unreadable_[static_cast<std::size_t>(each)]; said && !known[each].known()) {
      fail(RunExit::CheckFailed, "the switcher answered \"" + cp1252ToUtf8(*said) + "\" for the " + settingName(each) +
                                     ", which is no value of its list");
    }
  }
  endSoon(RunExit::CheckFailed);
}

void CommissioningRun::written() {
  // Copied now because the bring-up uses the same settings for what it reads back later;
  // settingsBack() needs both to compare.
  outcome_.written = session_.bringUp.settings();
  step("written " + writtenText(*outcome_.written));
  const SettingValue& baud = (*outcome_.written)[SwitcherSetting::SerialSpeed];
  // A known speed here means that the technician gave --server-follows: otherwise a given speed
  // was refused at the start and a missing one was left out of the write.
  if (device_.speedFixed() && baud.known()) {
    // The switcher left the server's fixed speed, as the technician said: nothing can follow it
    // until the server's line is set to it.
    const std::string moved = "the switcher now runs at " + cp1252ToUtf8(baud.text) + " bit/s: set the line of its server " +
                              serverName() + " to that speed";
    if (plan_.goal == RunGoal::Commission) {
      fail(RunExit::CheckFailed, moved + ", then read it back and test it (lumtor read, lumtor test)");
    } else if (progress_) {
      progress_->noted(plan_.port, moved + "; nothing was read back");
    }
    // Passes on the verdict so far: a Write ends as Passed with its note, a Commission as
    // CheckFailed through the failure above.
    endSoon(endingWith_);
    return;
  }
  // Armed before the second search, so the limit covers finding the switcher again as well as
  // reading its settings.
  readBackLimit_.setEnabled(true);
  say("written; searching again");
}

void CommissioningRun::readBackComplete(bool testModeFollows) {
  readBackLimit_.setEnabled(false);
  outcome_.readBack = session_.bringUp.settings();
  step("read back " + cp1252ToUtf8(session_.bringUp.settings().summary()));
  if (device_.speedFixed()) learnLineSpeed(*outcome_.readBack);
  // Only a run that wrote has something to compare. A mismatch arms the ending timer, after which
  // neither pass() nor a test mode that follows can turn the verdict back.
  if (outcome_.written) settingsBack();
  if (askingLineSpeed_) {
    askingLineSpeed_ = false;
    if (plan_.goal == RunGoal::Test) {
      session_.bringUp.startTestMode(plan_.port);
    } else {
      pass();
    }
    return;
  }
  // Commissioning goes on into test mode, which the bring-up starts itself.
  if (!testModeFollows) pass();
}

// Compares the codes, not the texts, and goes through all the settings before ending, so each
// mismatch gets its own reason.
void CommissioningRun::settingsBack() {
  for (SwitcherSetting setting : kSwitcherSettings) {
    const SettingValue& wrote = (*outcome_.written)[setting];
    const SettingValue& read = (*outcome_.readBack)[setting];
    if (!wrote.known() || wrote.code == read.code) continue;  // a setting left out of the write
    fail(RunExit::CheckFailed, "the " + settingName(setting) + " read back is " + valueText(read) + ", not the " +
                                   valueText(wrote) + " written");
  }
  if (endingWith_ != RunExit::Passed) endSoon(endingWith_);
}

void CommissioningRun::shownRunning(bool running) {
  // Once the ending is due, a test mode that still starts is not counted: testStartedMs_ stays
  // empty, testModeMs stays 0, and end() stops the test mode.
  if (!running || done_ || ending_.enabled()) return;
  testStartedMs_ = loop_.nowMs();
  secondsLeft_ = plan_.testSeconds;
  step("test mode started");
  say("test mode, " + std::to_string(secondsLeft_) + " s left");
  // One count for the whole time, so that it does not drift by a tick's run time each second.
  testTime_.setInterval(plan_.testSeconds * 1000);
  testTime_.setEnabled(true);
  testCountdown_.setEnabled(progress_ != nullptr);
}

void CommissioningRun::testModeOver() {
  testTime_.setEnabled(false);
  testCountdown_.setEnabled(false);
  // The start time is always set here, since testTime_ is enabled only after shownRunning() has
  // stored it. The step text cuts to whole seconds, so 60012 ms reads as 60 s.
  outcome_.testModeMs = loop_.nowMs() - *testStartedMs_;
  step("test mode stopped after " + std::to_string(outcome_.testModeMs / 1000) + " s");
  session_.bringUp.stopTestMode();
  judgeTestMode();
  endSoon(endingWith_);
}

// Makes two separate checks: each expected terminal must have answered on line at least once, and
// no polled terminal, expected or not, may exceed the allowed drops. With maxDrops 2, two drops
// pass and three fail.
void CommissioningRun::judgeTestMode() {
  for (int terminal : plan_.expected) {
    // The range tests stand first so that a number outside the polled terminals fails without
    // being used to look up statistics.
    if (terminal < 0 || terminal >= kTerminalsPolled || session_.statistics.terminal(terminal).onAnswers == 0) {
      fail(RunExit::CheckFailed, "terminal " + zeroPadded(terminal, 2) + " was never on line");
    }
  }
  for (int terminal = 0; terminal < kTerminalsPolled; ++terminal) {
    const int drops = session_.statistics.terminal(terminal).drops;
    if (drops > plan_.maxDrops) {
      fail(RunExit::CheckFailed, "terminal " + zeroPadded(terminal, 2) + " dropped " + std::to_string(drops) +
                                     " times (at most " + std::to_string(plan_.maxDrops) + ")");
    }
  }
}

void CommissioningRun::olderFormat() {
  fail(RunExit::CheckFailed, "the switcher answers in the ESC 2.0 format; write ESC 3.0 (--esc 3.0)");
  endSoon(RunExit::CheckFailed);
}

// Keeps one entry per terminal, in the order of their first keys, and only the first 64 keys of
// each, so a long test cannot grow the outcome without bound. Keys 1 and 2 from terminal 5, then 7
// from terminal 3, give 5 with "12" followed by 3 with "7".
void CommissioningRun::keyRead(int terminal, char key, const Bytes&) {
  constexpr std::size_t kKeysKept = 64;
  auto typed = std::find_if(outcome_.keysTyped.begin(), outcome_.keysTyped.end(),
                            [terminal](const auto& keys) { return keys.first == terminal; });
  if (typed == outcome_.keysTyped.end()) typed = outcome_.keysTyped.insert(outcome_.keysTyped.end(), {terminal, {}});
  if (typed->second.size() < kKeysKept) typed->second += key;
}

void CommissioningRun::switcherSilent() { say("the switcher does not answer the polls"); }

void CommissioningRun::finished() {
  // An end that the run itself has decided is expected; only a test mode that stops before that
  // counts as a failure.
  if (done_ || ending_.enabled()) return;
  fail(RunExit::CheckFailed, "test mode ended before its time");
  endSoon(RunExit::CheckFailed);
}

void CommissioningRun::portStopped() { step("closed " + plan_.port); }

void CommissioningRun::receiveFailed(const std::string& failure) {
  fail(RunExit::CheckFailed, "receiving failed: " + failure);
  endSoon(RunExit::CheckFailed);
}

void CommissioningRun::adapterRemoved(const Bytes& port, const std::string& devicePath) {
  // A network port has no adapter to pull: what went is the connection to its server.
  fail(RunExit::CheckFailed, parseNetworkAddress(devicePath)
                                 ? "the connection to " + devicePath + " (" + port + ") was lost"
                                 : "the adapter of " + port + " (" + devicePath + ") was removed");
  endSoon(RunExit::CheckFailed);
}

// The caller's computer, user and time are kept, while the port, device and switcher are
// overwritten from the run. Settings are filled in only after a read-back, and the run's steps
// take the place of the window's log.
InstallationReport CommissioningRun::report(SessionFacts facts) const {
  // Made now, by the clock the run's record keeps, as the window's report is.
  if (facts.madeAt.empty() && records_) facts.madeAt = dateTimeText(records_->now());
  facts.port = plan_.port;
  facts.device = outcome_.entry.deviceName;
  facts.usbIdentity = usbIdentityOf(outcome_.entry);
  facts.switcher = outcome_.banner;
  if (outcome_.readBack) facts.settings = cp1252ToUtf8(outcome_.readBack->summary());
  return makeReport(facts, session_.statistics, readClock(loop_), {}, outcome_.steps);
}

// What the window shows in a box (a record that cannot be written, say) is said on the error output.
void CommissioningRun::messageBox(const Bytes& text, const Bytes&, MessageIcon) { quietFailure(cp1252ToUtf8(text)); }

void CommissioningRun::writeRefused() {
  fail(RunExit::CheckFailed, "nothing was written: the switcher's settings to write were not known");
  endSoon(RunExit::CheckFailed);
}

// Changes neither the exit nor the reasons; with no RunProgress the text is dropped.
void CommissioningRun::quietFailure(const std::string& text) {
  if (progress_) progress_->failedQuietly(plan_.port, text);
}

// Unlike messageBox(), this ends the run with CheckFailed.
void CommissioningRun::errorReport(const std::string& text) {
  fail(RunExit::CheckFailed, text);
  endSoon(RunExit::CheckFailed);
}

}  // namespace lumtor
