/*
 * Encodes and decodes the byte scripts that drive the line fuzzer. ScriptReader takes the settings
 * byte in its constructor, then turns one opcode and its operands into a ScriptStep per call until
 * the input is used up. ScriptWriter appends the same layout, so the operand order in next and in
 * the writer's methods has to change together. A pause travels as two raw bytes, and pauseMs gives
 * its length.
 */
#include "fuzz/line/line_script.h"

#include <algorithm>

namespace lumtor::fuzzing {
namespace {

constexpr std::int64_t kScales[] = {1, 10, 100, 1000};
constexpr std::uint16_t kCountBits = 0x3FFF;

}  // namespace

// The top two bits index kScales, so they can't run past its four entries: 0x4005 is scale 1 and
// count 5, 50 ms.
std::int64_t pauseMs(std::uint16_t operand) { return (operand & kCountBits) * kScales[operand >> 14]; }

ScriptReader::ScriptReader(std::string_view script) : script_(script) { settings_ = byte(); }

// Past the end this gives 0 without moving on, so a step cut short still comes out whole.
std::uint8_t ScriptReader::byte() { return at_ < script_.size() ? static_cast<std::uint8_t>(script_[at_++]) : 0; }

std::optional<ScriptStep> ScriptReader::next() {
  if (at_ >= script_.size()) return std::nullopt;
  ScriptStep s;
  s.step = static_cast<Step>(byte() % static_cast<std::uint8_t>(Step::Count));
  switch (s.step) {
    case Step::Arrive:
    case Step::TypeText: {
      if (s.step == Step::TypeText) s.what = byte();
      std::size_t length = std::min<std::size_t>(byte(), script_.size() - at_);
      s.bytes = Bytes(script_.substr(at_, length));
      at_ += length;
      break;
    }
    case Step::Pause:
      s.pause = byte();
      s.pause = static_cast<std::uint16_t>(s.pause | byte() << 8);
      break;
    case Step::Choose:
    case Step::Switcher:
      s.what = byte();
      s.value = byte();
      break;
    case Step::Pull:
    case Step::Replug:
    case Step::HangUp:
    case Step::Count:
      break;
    default:
      s.what = byte();
  }
  return s;
}

ScriptWriter& ScriptWriter::op(Step step) {
  script_ += static_cast<char>(step);
  return *this;
}

ScriptWriter& ScriptWriter::op(Step step, std::uint8_t operand) {
  op(step);
  script_ += static_cast<char>(operand);
  return *this;
}

ScriptWriter& ScriptWriter::arrive(const Bytes& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 255) {
    Bytes piece = bytes.substr(at, 255);
    op(Step::Arrive, static_cast<std::uint8_t>(piece.size()));
    script_ += piece;
  }
  return *this;
}

ScriptWriter& ScriptWriter::pause(std::int64_t ms) {
  while (ms > 0) {
    std::uint16_t scale = 0;
    while (scale < 3 && ms / kScales[scale] > kCountBits) ++scale;
    // For 20005 ms the scale is 1 and the count 2000; the 5 ms left over become a second step.
    std::int64_t count = std::min<std::int64_t>(ms / kScales[scale], kCountBits);
    if (count == 0) count = 1;
    auto operand = static_cast<std::uint16_t>(count | scale << 14);
    op(Step::Pause, static_cast<std::uint8_t>(operand & 0xFF));
    script_ += static_cast<char>(operand >> 8);
    ms -= pauseMs(operand);
  }
  return *this;
}

ScriptWriter& ScriptWriter::typeText(Field field, const Bytes& text) {
  op(Step::TypeText, static_cast<std::uint8_t>(field));
  // The length has one byte, so text past 255 bytes is dropped here, where arrive would split it.
  Bytes piece = text.substr(0, 255);
  script_ += static_cast<char>(piece.size());
  script_ += piece;
  return *this;
}

ScriptWriter& ScriptWriter::choose(Field box, int index) {
  op(Step::Choose, static_cast<std::uint8_t>(box));
  // The session reads the item as value % 5 - 1, so adding 1 brings -1 to 3 back unchanged.
  script_ += static_cast<char>(index + 1);
  return *this;
}

ScriptWriter& ScriptWriter::change(Change change, std::uint8_t operand) {
  op(Step::Switcher, static_cast<std::uint8_t>(change));
  script_ += static_cast<char>(operand);
  return *this;
}

}  // namespace lumtor::fuzzing
