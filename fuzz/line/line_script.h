#pragma once
// The script the line fuzzer plays: a first byte of settings, then steps, each an opcode byte
// and its operands. Any bytes are a script: an opcode is taken modulo the number of steps, an
// operand cut short by the end of the input is read as zeros (or as the bytes that are left).
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text/bytes.h"

namespace lumtor::fuzzing {

enum ScriptSettings : std::uint8_t {
  kAutoWrite = 1,  // "Envia gravação padrão"
  kAutoTest = 2,   // "Inciar Modo Teste automático"
  kSimulator = 4,  // the switcher model answers on the line, besides the script's own bytes
};

enum class Step : std::uint8_t {
  Arrive,      // a length byte, then that many bytes from the switcher's side
  Pause,       // two bytes: virtual time passes (see pauseMs)
  Click,       // one byte: a button of the window (Click below)
  Page,        // one byte: the technician picks a page (modulo 4)
  TypeKey,     // one byte: typed on the communication page
  TypeText,    // a field byte (Field below), a length byte and the text
  Choose,      // a box byte (Field below) and an item index (modulo 5, minus 1)
  Tick,        // one byte: a check box of the window (Tick below)
  SelectCell,  // one byte: a row of the monitor grid (modulo 11, plus 1)
  Pull,        // the adapter is pulled out
  Replug,      // and plugged in again
  HangUp,      // the line's far side goes away
  Switcher,    // a change byte (Change below) and its operand byte
  Settings,    // one byte: the settings dialog's automatic write (even) or test mode (odd) ticked over
  Count
};

enum class Click : std::uint8_t {
  Iniciar, Parar, Cancelar, Gravar, Reset, QueryBaud, Query485, QueryEsc,
  TestStart, TestStop, SendMessage, ClearTerminal, ClearScreens, Count
};
enum class Field : std::uint8_t { Tm, Message, Port, Baud, Rs485, Esc, Count };
enum class Tick : std::uint8_t { LogMirror, NewestOnTop, Values, LineNumbers, Count };
enum class Change : std::uint8_t {
  Echo, Noise, Silent, Esc20, Esc30, TerminalOn, TerminalOff, Keys, ReplyDelay, SpeedIndex, Count
};

// The pause of two operand bytes: 14 bits of count and 2 of scale (1, 10, 100 or 1000 ms).
std::int64_t pauseMs(std::uint16_t operand);

struct ScriptStep {
  Step step = Step::Count;
  std::uint8_t what = 0;  // the button, page, key, field, box, check box, row, change
  std::uint8_t value = 0;  // the item index or the change's operand
  std::uint16_t pause = 0;
  Bytes bytes;  // arrived, or typed
};

class ScriptReader {
 public:
  explicit ScriptReader(std::string_view script);
  std::uint8_t settings() const { return settings_; }
  std::optional<ScriptStep> next();

 private:
  std::uint8_t byte();
  std::string_view script_;
  std::size_t at_ = 0;
  std::uint8_t settings_ = 0;
};

// Builds scripts for the seed corpus and the tests.
class ScriptWriter {
 public:
  explicit ScriptWriter(std::uint8_t settings) : script_(1, static_cast<char>(settings)) {}
  // Bytes longer than a step takes go in several steps.
  ScriptWriter& arrive(const Bytes& bytes);
  // Rounded to what a pause can say; long ones in several steps.
  ScriptWriter& pause(std::int64_t ms);
  ScriptWriter& click(Click button) { return op(Step::Click, static_cast<std::uint8_t>(button)); }
  ScriptWriter& page(int page) { return op(Step::Page, static_cast<std::uint8_t>(page)); }
  ScriptWriter& typeKey(char key) { return op(Step::TypeKey, static_cast<std::uint8_t>(key)); }
  ScriptWriter& typeText(Field field, const Bytes& text);
  ScriptWriter& choose(Field box, int index);
  ScriptWriter& tick(Tick box) { return op(Step::Tick, static_cast<std::uint8_t>(box)); }
  ScriptWriter& selectRow(int row) { return op(Step::SelectCell, static_cast<std::uint8_t>(row - 1)); }
  ScriptWriter& pull() { return op(Step::Pull); }
  ScriptWriter& replug() { return op(Step::Replug); }
  ScriptWriter& hangUp() { return op(Step::HangUp); }
  ScriptWriter& change(Change change, std::uint8_t operand = 0);
  ScriptWriter& toggleAutoWrite() { return op(Step::Settings, 0); }
  ScriptWriter& toggleAutoTest() { return op(Step::Settings, 1); }
  const Bytes& script() const { return script_; }

 private:
  ScriptWriter& op(Step step);
  ScriptWriter& op(Step step, std::uint8_t operand);
  Bytes script_;
};

}  // namespace lumtor::fuzzing
