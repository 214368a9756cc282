#include "core/device/test_messages.h"

#include <cstdint>

#include "core/device/commands.h"

namespace lumtor {
namespace {

constexpr long long kDefaultFill = 10;
constexpr long long kDefaultTerminal = 0;
// A fill length typed by mistake (say 2000000000) would otherwise allocate gigabytes and send
// them with every display command; no terminal needs more than this.
constexpr long long kMaxFill = 65535;

Bytes bytesText(std::size_t count) { return std::to_string(count) + " bytes"; }

}  // namespace

void TestMessages::edTMChange() {
  Bytes& fill = ctx_.vars.FillChars;
  fill.clear();
  long long tm = integerOr(ctx_.form.edTM.text(), kDefaultFill);
  if (tm > kMaxFill) tm = kMaxFill;
  if (tm > 0) fill.append(static_cast<std::size_t>(tm), 'a');
}

void TestMessages::edMsgChange() {
  ctx_.form.lbBytes.setCaption(bytesText(ctx_.form.edMsg.text().size()));
}

void TestMessages::btnMsgClick() {
  MainForm& f = ctx_.form;
  if (!ctx_.port.Connected()) return;
  long long terminal = integerOr(f.lbTERM.caption(), kDefaultTerminal);
  if (f.edMsg.text().empty()) f.edMsg.setItemIndex(0);
  const Bytes message = f.edMsg.text();
  f.lbBytes.setCaption(bytesText(message.size()));
  for (char c : message) ctx_.port.SendBytes(DisplayCharCommand(terminal, c, ctx_.vars.FillChars));
}

void TestMessages::btnLimpaClick() {
  MainForm& f = ctx_.form;
  if (!ctx_.port.Connected()) return;
  long long terminal = integerOr(f.lbTERM.caption(), kDefaultTerminal);
  long long tm = integerOr(f.edTM.text(), kDefaultFill);
  // The clear carries its own run, TM + 6 counted in one byte: 0 stands for 256.
  int run = static_cast<std::uint8_t>(tm + 6);
  if (run == 0) run = 256;
  ctx_.port.SendBytes(ClearDisplayCommand(terminal, Bytes(static_cast<std::size_t>(run), 'a')));
}

}  // namespace lumtor
