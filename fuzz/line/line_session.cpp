/*
 * Plays a fuzz script against the whole program on a simulated serial port and virtual clock, and
 * reports the first rule that breaks. playScript feeds steps to a LineSession, whose play acts as
 * the technician, the adapter or the switcher, lets the events now due run, and then checks
 * writes, sizes and window state. The program's writes come back through received and wait in
 * writes_ until checkWrites judges them. Faults found anywhere go through fail into broken_, which
 * ends the play. When the script runs out, finish stops the port, closes the window and watches
 * that things stay quiet.
 */
#include "fuzz/line/line_session.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMTOR_HEAP_COUNTED 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define LUMTOR_HEAP_COUNTED 1
#endif
#ifdef LUMTOR_HEAP_COUNTED
// The sanitizer's count of the heap in use (gcc ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "core/text/bytes.h"

namespace lumtor::fuzzing {
namespace {

const SerialPortEntry kAdapter{"/dev/ttyUSB0", "COM3", true};
constexpr int kStartSpeed = 9600;
constexpr std::int64_t kAfterCloseMs = 70 * 1000;  // past the minute within which a lost adapter is awaited

// Without the sanitizer's count this is 0 both at the start and later, so the heap rule in
// checkBounds can't fire.
std::size_t heapInUse() {
#ifdef LUMTOR_HEAP_COUNTED
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

// Makes bytes readable in a fault message: printable ASCII stays, the rest becomes hex, so ESC
// shows as \x1B. The backslash is escaped too, or a typed "\x1B" would look the same as the real
// byte. Past 40 bytes the text is cut and the full size given.
std::string shown(const Bytes& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes.substr(0, 40)) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return bytes.size() > 40 ? out + "... (" + std::to_string(bytes.size()) + " bytes)" : out;
}

Bytes settingsLines(std::uint8_t settings) {
  return std::string("AutoGravar=") + ((settings & kAutoWrite) ? "1" : "0") + "\r\nAutoModoTeste=" +
         ((settings & kAutoTest) ? "1" : "0") + "\r\n";
}

// Indexed by the value of Step, so the names must stay in the order of that enum, one for each
// step before Count.
const char* const kStepNames[] = {"arrive",  "pause", "click", "page",   "type key", "type text",   "choose",
                                  "tick",    "row",   "pull",  "replug", "hang up",  "switcher", "settings"};

std::string describe(const ScriptStep& step) {
  std::string text = kStepNames[static_cast<int>(step.step)];
  if (step.step == Step::Pause) return text + " " + std::to_string(pauseMs(step.pause)) + " ms";
  text += " " + std::to_string(step.what) + " " + std::to_string(step.value);
  return step.bytes.empty() ? text : text + " \"" + shown(step.bytes) + "\"";
}

}  // namespace

// The answer of finish isn't needed here: a rule it finds broken is recorded by fail, as for a
// step, and the text comes from session.broken().
std::string playScript(std::string_view script) {
  ScriptReader reader(script);
  LineSession session(reader.settings());
  // A reproducer's run tells each step it plays.
  const bool trace = std::getenv("LUMTOR_LINE_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "settings %d\n", reader.settings());
  while (auto step = reader.next()) {
    if (trace) std::fprintf(stderr, "%s\n", describe(*step).c_str());
    if (!session.play(*step)) {
      if (trace) std::fprintf(stderr, "%s", session.recordSummary().c_str());
      return session.broken();
    }
  }
  session.finish();
  return session.broken();
}

// The doubles, the listener and the ini file are set up before rig_.start(), so the program finds
// them in place from its first moment. The heap is measured just before the start as well, which
// makes what the program allocates while starting count against kHeapBytes.
LineSession::LineSession(std::uint8_t settings) {
  rig_.platform.sessionFiles = &files_;
  rig_.ports.entries = {kAdapter};
  rig_.serial.existingPorts = {"COM3"};
  if (settings & kSimulator) {
    switcher_ = std::make_unique<doubles::SimulatedSwitcher>(rig_.serial, rig_.loop);
    switcher_->model.setAllOnline(true);
  }
  rig_.serial.attach(this);
  rig_.folder.write("exe/Lumtor.ini", "[Configuracao]\r\n" + settingsLines(settings));
  heapAtStart_ = heapInUse();
  rig_.start();
  rig_.app->form().edPorta.setText("COM3");
}

// The program goes first, while this object is still attached, so that a write made during its
// shutdown still has a listener; only then is the listener taken away.
LineSession::~LineSession() {
  rig_.app.reset();
  rig_.serial.attach(nullptr);
}

// Keeps the write for checkWrites and hands it to the simulated switcher, if there is one.
// lineBytes_ counts traffic in both directions, as Arrive adds to it too, and the bounds in
// checkBounds grow with it.
void LineSession::received(const Bytes& bytes, int bitsPerSecond) {
  writes_.push_back({bytes, bitsPerSecond});
  lineBytes_ += bytes.size();
  if (switcher_) switcher_->received(bytes, bitsPerSecond);
}

bool LineSession::fail(std::string rule) {
  // The first fault stays: later ones are often only its consequences, and the report should name
  // the step's earliest broken rule.
  if (broken_.empty()) broken_ = std::move(rule);
  return false;
}

bool LineSession::play(const ScriptStep& step) {
  act(step);
  // act gives no result, so a fault found inside it, by typeKey or by a pause, is seen through
  // broken_. pass(0) then runs what is due at this same moment before the state is judged.
  return broken_.empty() && pass(0) && check();
}

// Operands are any byte, so they are brought into range by modulo here and the helpers can use
// them as enum values and table indexes without a test of their own.
void LineSession::act(const ScriptStep& step) {
  MainForm& f = form();
  switch (step.step) {
    case Step::Arrive:
      rig_.serial.arrive(step.bytes);
      lineBytes_ += step.bytes.size();
      break;
    case Step::Pause: {
      // A script has kScriptTimeMs of virtual time in total. A pause is cut to what remains, and
      // once that is used up further pauses last 0 ms, which bounds how long an input can run.
      std::int64_t ms = std::min(pauseMs(step.pause), kScriptTimeMs - scriptTimeMs_);
      scriptTimeMs_ += ms;
      pass(ms);
      break;
    }
    case Step::Click: click(static_cast<Click>(step.what % static_cast<int>(Click::Count))); break;
    case Step::Page: user([&] { f.pcPaginas.userSelect(step.what % 4); }); break;
    case Step::TypeKey: typeKey(static_cast<char>(step.what)); break;
    case Step::TypeText: typeText(static_cast<Field>(step.what % static_cast<int>(Field::Count)), step.bytes); break;
    case Step::Choose:
      choose(static_cast<Field>(step.what % static_cast<int>(Field::Count)), step.value % 5 - 1);
      break;
    case Step::Tick: {
      // "Log de entrada" shows above the pages while it is visible; the others are the terminal's.
      CheckBox* boxes[] = {&f.cbLogEntrada, &f.cbAdd, &f.cbHexa, &f.cbNLinhas};
      CheckBox* box = boxes[step.what % static_cast<int>(Tick::Count)];
      if (box == &f.cbLogEntrada ? box->visible() : onPage(MainForm::kPageComunicacao)) user([box] { box->userClick(); });
      break;
    }
    // Gives rows 1 to 11, leaving out row 0: operand 0 picks row 1, operand 10 row 11, operand 11
    // row 1 again.
    case Step::SelectCell: user([&] { f.sgMonitor.userSelect(1, 1 + step.what % 11); }); break;
    case Step::Pull:
      rig_.serial.unplug();
      // The port list is a separate double from the serial line, so both have to lose the adapter
      // together, and Replug brings both back.
      rig_.ports.entries.clear();
      break;
    case Step::Replug:
      rig_.serial.plugIn();
      rig_.ports.entries = {kAdapter};
      break;
    case Step::HangUp: rig_.serial.hangUp(); break;
    case Step::Switcher: changeSwitcher(static_cast<Change>(step.what % static_cast<int>(Change::Count)), step.value); break;
    case Step::Settings:
      rig_.inSettingsDialog([odd = step.what % 2](SettingsForm& s) {
        (odd ? s.cbIniciarModoTeste : s.cbAutoGrava).userClick();
      });
      break;
    case Step::Count: break;
  }
}

// The technician reaches a control only on the page that shows it; the lower panel's grid and
// the tool bar are on every page.
bool LineSession::onPage(int page) { return form().pcPaginas.activePage() == page; }

void LineSession::click(Click button) {
  struct Reach {
    Button MainForm::*button;
    int page;
  };
  // Indexed by the value of Click, so the rows must keep that enum's order. A new button needs its
  // row here, with the page that shows it.
  static constexpr Reach kButtons[] = {
      {&MainForm::btnIniciar, MainForm::kPagePorta},         {&MainForm::btnParar, MainForm::kPagePorta},
      {&MainForm::btnCancelar, MainForm::kPagePorta},        {&MainForm::btnGravar, MainForm::kPageConfiguracao},
      {&MainForm::btnRestStatus, MainForm::kPageConfiguracao}, {&MainForm::btSTBAUD, MainForm::kPageConfiguracao},
      {&MainForm::btSTVEL485, MainForm::kPageConfiguracao},  {&MainForm::btESC, MainForm::kPageConfiguracao},
      {&MainForm::btnIniciaModoTeste, MainForm::kPageModoTeste}, {&MainForm::btnPararModoTeste, MainForm::kPageModoTeste},
      {&MainForm::btnMsg, MainForm::kPageModoTeste},         {&MainForm::btnLimpa, MainForm::kPageModoTeste},
      {&MainForm::sbClear, MainForm::kPageComunicacao},
  };
  const Reach& reach = kButtons[static_cast<int>(button)];
  // A click on a page that isn't shown is a step without effect, not a fault.
  if (!onPage(reach.page)) return;
  Button& clicked = form().*reach.button;
  user([&clicked] { clicked.userClick(); });
}

// A key goes out alone, upper case, as it was typed; nothing at all with the port closed, and
// nothing for the Esc that clears the screens.
void LineSession::typeKey(char key) {
  if (form().pcPaginas.activePage() != MainForm::kPageComunicacao) return;  // the memo is on that page
  // Remembering the count tells the key's own write from those already waiting to be checked.
  const std::size_t before = writes_.size();
  user([&] { form().mmComunicacao.userKeyPress(key); });
  if (writes_.size() == before) return;
  // Only a to z change: 'q' is expected as "Q", while digits, signs and bytes above ASCII are
  // expected as typed.
  const Bytes expected(1, key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key);
  const Write& sent = writes_.back();
  // Three things break the rule: more than one write for one key, other bytes than expected, or an
  // Esc that was written at all.
  if (writes_.size() != before + 1 || sent.bytes != expected || key == '\x1B') {
    fail("typing \"" + shown(Bytes(1, key)) + "\" on the communication page wrote \"" + shown(sent.bytes) + "\"");
  } else if (!lineSpeed(sent.bitsPerSecond)) {
    fail("a typed key was written at " + std::to_string(sent.bitsPerSecond) + " bit/s");
  }
  // The key has been judged here and must not reach checkWrites, where a lone "Q" would be
  // reported as none of the commands.
  writes_.pop_back();
}

void LineSession::typeText(Field field, const Bytes& text) {
  MainForm& f = form();
  switch (field) {
    case Field::Tm:
      if (onPage(MainForm::kPageModoTeste)) user([&] { f.edTM.userSetText(text); });
      break;
    case Field::Port:
      if (onPage(MainForm::kPagePorta)) user([&] { f.edPorta.userSetText(text); });
      break;
    default:
      // The remaining fields are drop-down boxes, and comboBox gives null when the page of the box
      // isn't shown.
      if (ComboBox* box = comboBox(field)) user([&] { box->userSetText(text); });
  }
}

void LineSession::choose(Field box, int index) {
  if (ComboBox* chosen = comboBox(box)) user([chosen, index] { chosen->userSelect(index); });
}

// The drop-down box of a field, when its page is shown: the message on test mode's page, the
// three settings on the configuration page.
ComboBox* LineSession::comboBox(Field field) {
  // Tm and Port have no box of their own and land in the default with Baud. typeText handles those
  // two before it asks, but choose doesn't, so choosing with either picks from the speed box.
  MainForm& f = form();
  switch (field) {
    case Field::Message: return onPage(MainForm::kPageModoTeste) ? &f.edMsg : nullptr;
    case Field::Rs485: return onPage(MainForm::kPageConfiguracao) ? &f.cbSTVEL485 : nullptr;
    case Field::Esc: return onPage(MainForm::kPageConfiguracao) ? &f.cbESC : nullptr;
    default: return onPage(MainForm::kPageConfiguracao) ? &f.cbSTBAUD : nullptr;
  }
}

void LineSession::changeSwitcher(Change change, std::uint8_t operand) {
  // Without the kSimulator setting there is no model to change, and the step does nothing.
  if (!switcher_) return;
  sim::SwitcherModel& model = switcher_->model;
  int terminal = operand % sim::kTerminalCount;
  switch (change) {
    case Change::Echo: model.echo = !model.echo; break;
    case Change::Noise: model.noise = !model.noise; break;
    case Change::Silent: model.silent = !model.silent; break;
    case Change::Esc20: model.setEscIndex(1); break;
    case Change::Esc30: model.setEscIndex(0); break;
    case Change::TerminalOn: model.setOnline(terminal, true); break;
    case Change::TerminalOff: model.setOnline(terminal, false); break;
    // One operand byte serves twice: its remainder picks the terminal and the byte itself is the
    // key typed there.
    case Change::Keys: switcher_->typeKeys(terminal, Bytes(1, static_cast<char>(operand))); break;
    // Covers 0 to 2550 ms in steps of 10.
    case Change::ReplyDelay: model.replyDelayMs = operand * 10; break;
    case Change::SpeedIndex:
    case Change::Count: model.setSerialSpeedIndex(operand % sim::kSerialSpeedCount); break;
  }
}

// Runs the loop for ms of virtual time and fails when the clock stops advancing, as with a timer
// that keeps rearming itself at zero delay. The condition given to runUntil does the counting: it
// starts again whenever the time changes, and more than kEventsAtOneMoment further calls at one
// moment stop the run.
bool LineSession::pass(std::int64_t ms) {
  const std::int64_t end = rig_.loop.nowMs() + ms;
  std::int64_t moment = -1;
  int events = 0;
  bool stood = false;
  rig_.loop.runUntil(
      [&] {
        std::int64_t now = rig_.loop.nowMs();
        if (now != moment) {
          moment = now;
          events = 0;
        } else if (++events > kEventsAtOneMoment) {
          stood = true;
        }
        return stood;
      },
      ms);
  if (stood) return fail("virtual time stood still: more than " + std::to_string(kEventsAtOneMoment) +
                         " events at " + std::to_string(moment) + " ms");
  // Events may not move the clock past the end of the pause, nor may the loop return early.
  if (rig_.loop.nowMs() != end) return fail("a pause ended at " + std::to_string(rig_.loop.nowMs()) + " ms, not " + std::to_string(end));
  return true;
}

// The port's start speed, 9600 bit/s, holds until the first speed is set: a search's first tick
// comes 150 ms after "Iniciar", and a speed fixed by hand but never chosen keeps it.
bool LineSession::lineSpeed(int bitsPerSecond) const {
  if (isSwitcherSpeed(bitsPerSecond)) return true;
  const std::vector<int>& speeds = rig_.serial.speedHistory();
  // An empty history counts as the start speed, as all_of is true for no elements. Once 115200 is
  // in the history, a later write at 9600 is a fault.
  return bitsPerSecond == kStartSpeed && std::all_of(speeds.begin(), speeds.end(), [](int s) { return s == kStartSpeed; });
}

// The order matters for the report: a wrong write is named before any bound or window state that
// it may have upset.
bool LineSession::check() { return checkWrites() && checkBounds() && checkWindow(); }

bool LineSession::checkWrites() {
  std::vector<Write> writes;
  // Taking the list out leaves writes_ empty for the next step, even when a fault returns early.
  // The serial double's own list is cleared as well, so that it doesn't grow over a long session.
  writes.swap(writes_);
  rig_.serial.clearWrites();
  // The fill lengths follow the text of the field as it stands now, so writes have to be judged
  // after each step, before a later one can change it.
  const FillLengths fill = fillsOf(form().edTM.text());
  for (const Write& write : writes) {
    if (!lineSpeed(write.bitsPerSecond)) {
      return fail("\"" + shown(write.bytes) + "\" was written at " + std::to_string(write.bitsPerSecond) + " bit/s");
    }
    if (commandsIn(write.bytes, fill).empty()) return fail("\"" + shown(write.bytes) + "\" is none of the commands");
  }
  return true;
}

// How many lines and bytes of each kind the session record holds, for a reproducer's run.
std::string LineSession::recordSummary() const {
  std::map<std::string, std::pair<std::size_t, std::size_t>> kinds;
  for (const auto& [name, file] : files_.files) {
    for (std::size_t at = 0; at < file.content.size();) {
      // A last line without a line break ends at the file's size, since npos is larger than it.
      std::size_t end = std::min(file.content.find('\n', at), file.content.size());
      const std::string line = file.content.substr(at, end - at);
      const std::size_t word = line.find(' ');
      // The kind is the second word of a line: "12 poll 03" counts under "poll". A line without a
      // space is its own kind.
      const std::string kind = word == std::string::npos ? line : line.substr(word + 1, line.find(' ', word + 1) - word - 1);
      ++kinds[kind].first;
      kinds[kind].second += end - at + 1;
      at = end + 1;
    }
  }
  std::string summary;
  for (const auto& [kind, count] : kinds) {
    summary += "record: " + kind + " " + std::to_string(count.first) + " lines, " + std::to_string(count.second) + " bytes\n";
  }
  return summary;
}

std::size_t LineSession::recordBytes() const {
  std::size_t bytes = 0;
  for (const auto& [name, file] : files_.files) bytes += file.content.size();
  return bytes;
}

// Holds the program to bounded memory and a well-formed grid. The log and screen limits are
// widened by lineBytes_, since traffic not yet trimmed may legitimately stand there.
bool LineSession::checkBounds() {
  MainForm& f = form();
  if (f.mmLog.text().size() > kLogBytes + lineBytes_) {
    return fail("the log holds " + std::to_string(f.mmLog.text().size()) + " bytes");
  }
  // One reception may bring any number of line breaks past the screen's bound.
  if (f.mmComunicacao.lineCount() > kScreenLines + static_cast<int>(lineBytes_)) {
    return fail("the communication screen holds " + std::to_string(f.mmComunicacao.lineCount()) + " lines");
  }
  const Grid& grid = f.sgMonitor;
  if (grid.rows() != 12 || grid.columns() != 3) return fail("the monitor grid changed its shape");
  for (int row = 1; row < grid.rows(); ++row) {
    const Bytes& status = grid.cell(1, row);
    const Bytes& data = grid.cell(2, row);
    // Addresses run one behind the rows: row 1 must read "00" and row 11 "10".
    if (grid.cell(0, row) != zeroPadded(row - 1, 2)) return fail("row " + std::to_string(row) + " lost its address");
    if (!status.empty() && status != "ON" && status != "OFF") return fail("status \"" + shown(status) + "\" in the grid");
    if (!data.empty() && data.size() != 35) return fail("data \"" + shown(data) + "\" in the grid");
  }
  // Rounded up by one, so that the first second already has its allowance.
  const std::int64_t seconds = rig_.loop.nowMs() / 1000 + 1;
  const std::size_t record = recordBytes();
  // The record may grow with time and with traffic, on top of a fixed 64 KB, so a quiet line can't
  // fill it quickly.
  if (record > 65536 + kRecordBytesPerSecond * seconds + kRecordBytesPerLineByte * lineBytes_) {
    return fail("the session record grew to " + std::to_string(record) + " bytes in " + std::to_string(seconds) + " s");
  }
  const std::size_t heap = heapInUse();
  // The record is held in memory by files_, and checked above, so its size is allowed for here and
  // not charged to the program twice.
  if (heap > heapAtStart_ + kHeapBytes + record) {
    return fail("the program holds " + std::to_string((heap - heapAtStart_) >> 20) + " MB more than at its start");
  }
  return true;
}

bool LineSession::checkWindow() {
  MainForm& f = form();
  const bool open = rig_.serial.isOpen();
  const Bytes& connection = f.stbStatus.panel(1);
  const bool shownOpen = connection.starts_with("Conectado");
  // With the port closed, either spelling of the text is accepted; with it open, the text has to
  // begin with "Conectado".
  if (shownOpen != open || (!open && connection != "Deconectado" && connection != "Desconectado")) {
    return fail("the status bar says \"" + shown(connection) + "\" with the port " + (open ? "open" : "closed"));
  }
  // Equal states mean both or neither, so this demands that exactly one of the pair can be
  // pressed.
  if (f.btnParar.enabled() == f.btnIniciar.enabled()) return fail("\"Iniciar\" and \"Parar\" are both enabled or both not");
  if (f.btnIniciaModoTeste.enabled() == f.btnPararModoTeste.enabled()) {
    return fail("test mode's \"Iniciar\" and \"Parar\" are both enabled or both not");
  }
  // A tick due when test mode was shown stopped ("Parar" of the port, a search) still runs once,
  // finds it stopped and ends it; test mode goes on polling only with its "Parar" enabled.
  if (!rig_.ticking("tmPrograma") || f.btnPararModoTeste.enabled()) {
    // -1 means that no such stretch is running. The next check that finds the timer on with
    // "Parar" disabled notes the time, and a fault needs the state to last beyond kLastTickMs.
    pollingUnshownSinceMs_ = -1;
  } else if (pollingUnshownSinceMs_ < 0) {
    pollingUnshownSinceMs_ = rig_.loop.nowMs();
  } else if (rig_.loop.nowMs() - pollingUnshownSinceMs_ > kLastTickMs) {
    return fail("test mode polls with its \"Parar\" disabled");
  }
  // A tick already due when the port closed finds the search or test mode stopped, and ends it.
  if (open) closedSinceMs_ = -1;
  else if (closedSinceMs_ < 0) closedSinceMs_ = rig_.loop.nowMs();
  // closedSinceMs_ is the time of the first check that saw the port closed, not of the closing
  // itself, so the wait is measured from there and is never judged too early.
  const bool longClosed = !open && rig_.loop.nowMs() - closedSinceMs_ > kLongestWaitMs;
  for (const char* timer : {"tmLocaliza", "tmPrograma"}) {
    if (longClosed && rig_.ticking(timer)) return fail(std::string(timer) + " still runs with the port long closed");
  }
  return true;
}

// After "Parar" and the window's close the port stays closed and, once the ticks already due
// have found everything stopped, only the port list's refresh runs, the one timer that runs
// while no port is open, and a read-back that misses a value, which asks every ten seconds until
// the port opens again (saying each time that the port is closed).
bool LineSession::finish() {
  // Stops the port whatever page the script left open, so this goes past the onPage test of click.
  user([&] { form().btnParar.click(); });
  if (!pass(kLongestWaitMs + 1) || !check()) return false;
  if (rig_.serial.isOpen()) return fail("the port is open after \"Parar\"");
  if (!rig_.app->requestClose()) return fail("the window could not close");
  // From the close on, writes are still judged, but the bounds and the window's state are not.
  if (!pass(kLongestWaitMs + 1) || !checkWrites()) return false;
  if (rig_.serial.isOpen()) return fail("the port is open after the window closed");
  // Marks the end of the tick list after the settling time, so the loop below looks only at ticks
  // that came later.
  const std::size_t settled = rig_.loop.ticks().size();
  if (!pass(kAfterCloseMs) || !checkWrites()) return false;
  const MainForm& f = form();
  // The form is still read after the close, so the program has to live until the destructor. One
  // empty box of the three is enough to excuse the read-back timers.
  const bool valueMissing = f.cbSTBAUD.text().empty() || f.cbSTVEL485.text().empty() || f.cbESC.text().empty();
  const auto& ticks = rig_.loop.ticks();
  for (std::size_t i = settled; i < ticks.size(); ++i) {
    const bool readBack = ticks[i].timer == "tmConfig" || ticks[i].timer == "readBackReplyWait";
    if (ticks[i].timer != "tmLocalizaCOM" && !(readBack && valueMissing)) {
      return fail(ticks[i].timer + " ticked at " + std::to_string(ticks[i].timeMs) + " ms, after the window closed");
    }
  }
  return true;
}

}  // namespace lumtor::fuzzing
