#include "core/device/test_messages.h"

#include <cstdint>

#include "core/device/commands.h"

namespace lumtor {
namespace {

constexpr long long kDefaultFill = 10;
// A fill length typed by mistake (say 2000000000) would otherwise allocate gigabytes and send
// them with every display command; no terminal needs more than this.
constexpr long long kMaxFill = 65535;

}  // namespace

Bytes messageLengthText(const Bytes& message) { return std::to_string(message.size()) + " bytes"; }

void TestMessages::setFillLength(const Bytes& typed) {
  fill_.clear();
  long long tm = integerOr(typed, kDefaultFill);
  if (tm > kMaxFill) tm = kMaxFill;
  if (tm > 0) fill_.append(static_cast<std::size_t>(tm), 'a');
}

void TestMessages::sendText(long long terminal, const Bytes& message) {
  for (char c : message) line_.send(DisplayCharCommand(terminal, c, fill_));
}

void TestMessages::clearDisplay(long long terminal, const Bytes& typedFill) {
  long long tm = integerOr(typedFill, kDefaultFill);
  int run = static_cast<std::uint8_t>(tm + 6);
  if (run == 0) run = 256;
  line_.send(ClearDisplayCommand(terminal, Bytes(static_cast<std::size_t>(run), 'a')));
}

}  // namespace lumtor
