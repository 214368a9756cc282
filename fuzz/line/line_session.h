#pragma once
// The whole program on virtual time with the fake serial device, played through a script of the
// line fuzzer (a control is reached, as the technician reaches it, only on the page that shows
// it), with the rules that every input must keep checked after each step:
// - every write is one of the command forms (command_forms.h), at one of the four speeds (or at
//   the port's start speed before any speed was set, see lineSpeed); a key typed on the
//   communication page goes out alone, as that key;
// - the log, the communication screen, the monitor grid, the session record and the memory in
//   use stay within the bounds below;
// - virtual time keeps running: a pause reaches its end, and no moment runs more events than
//   kEventsAtOneMoment (a timer that fires again at once, a notification that brings itself back);
//   a handler that hangs is libFuzzer's timeout (10 s an input in tools/run-fuzz.sh), and a nested
//   wait cannot be written (the loop the program sees has no way to pump);
// - the window shows what the activities do: the status bar's connection text and the open
//   port, the port page's and test mode's buttons; test mode polls only with its "Parar" enabled,
//   and the search's and test mode's timers stop once the tick due at the port's close has run;
// - after "Parar" and the window's close the port is closed and no timer ticks again but the port
//   list's refresh and a read-back still missing a value (see finish).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/line/command_forms.h"
#include "fuzz/line/line_script.h"
#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::fuzzing {

// Bounds, each well above the largest use a session has: the log memo clears itself past 2000
// lines; the communication screen past 30 lines, plus what one reception brings; a test-mode
// session records under 2 kB a second of polling (1.5 times its line's bytes as text).
inline constexpr std::size_t kLogBytes = 2001 * 120;
inline constexpr int kScreenLines = 30;
inline constexpr std::int64_t kRecordBytesPerSecond = 4096;
inline constexpr std::size_t kRecordBytesPerLineByte = 8;
inline constexpr std::size_t kHeapBytes = 64u << 20;  // largest fills (64 kB) sent in a few echoes
inline constexpr int kEventsAtOneMoment = 10000;
inline constexpr std::int64_t kLongestWaitMs = 3000;  // the search's third pass
inline constexpr std::int64_t kLastTickMs = 100;      // two of test mode's ticks
// Virtual time a script may spend; later pauses are cut short, so that one input stays quick.
inline constexpr std::int64_t kScriptTimeMs = 2 * 60 * 1000;

// Plays `script`; returns the first rule broken, in a sentence, or "" when every rule held.
std::string playScript(std::string_view script);

class LineSession : doubles::FakeSerialDevice::FarSide {
 public:
  explicit LineSession(std::uint8_t settings);
  ~LineSession() override;
  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;

  // Each returns false once a rule is broken; broken() says which.
  bool play(const ScriptStep& step);
  bool finish();
  const std::string& broken() const { return broken_; }
  std::string recordSummary() const;

 private:
  void received(const Bytes& bytes, int bitsPerSecond) override;
  void act(const ScriptStep& step);
  bool onPage(int page);
  ComboBox* comboBox(Field field);
  void click(Click button);
  void typeKey(char key);
  void typeText(Field field, const Bytes& text);
  void choose(Field box, int index);
  void changeSwitcher(Change change, std::uint8_t operand);
  void user(const std::function<void()>& action) { rig_.app->dispatcher().run(action); }
  // Virtual time passes, every due event runs; false when time stood still.
  bool pass(std::int64_t ms);
  bool lineSpeed(int bitsPerSecond) const;
  bool check();
  bool checkWrites();
  bool checkBounds();
  bool checkWindow();
  bool fail(std::string rule);
  MainForm& form() { return rig_.app->form(); }
  std::size_t recordBytes() const;

  struct Write {
    Bytes bytes;
    int bitsPerSecond;
  };

  doubles::TestRig rig_;
  doubles::FakeSessionFiles files_{rig_.loop};
  std::unique_ptr<doubles::SimulatedSwitcher> switcher_;
  std::vector<Write> writes_;  // since the last check
  std::int64_t scriptTimeMs_ = 0;
  std::size_t lineBytes_ = 0;  // written and received
  std::size_t heapAtStart_ = 0;
  std::int64_t closedSinceMs_ = -1;
  std::int64_t pollingUnshownSinceMs_ = -1;
  std::string broken_;
};

}  // namespace lumtor::fuzzing
