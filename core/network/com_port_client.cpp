#include "core/network/com_port_client.h"

namespace lumtor {

namespace {

using namespace telnet;

// What this program uses besides COM-PORT-OPTION: an 8-bit clean line in both directions
// (without it a CR would have to be followed by NUL or LF) and no go-ahead signals.
bool wanted(unsigned char option) { return option == kBinary || option == kSuppressGoAhead; }

}  // namespace

Bytes ComPortClient::greeting() const { return negotiation(kWill, kComPortOption); }

Bytes ComPortClient::receive(std::string_view chunk) {
  Bytes data;
  signals_.clear();
  decoder_.feed(chunk, data, signals_);
  if (!signals_.empty() || decoder_.midSequence()) telnetHeard_ = true;
  for (const Signal& signal : signals_) {
    if (signal.kind == Signal::Kind::Negotiation) {
      negotiated(signal.verb, signal.option);
    } else if (signal.option == kComPortOption) {
      comPortReply(signal.payload);
    }
  }
  // A doubled 0xFF is Telnet as well, though it carries data.
  if (!telnetHeard_ && chunk.find(static_cast<char>(kIac)) != std::string_view::npos) telnetHeard_ = true;
  return data;
}

Bytes ComPortClient::takeReplies() {
  Bytes replies;
  replies.swap(replies_);
  return replies;
}

void ComPortClient::negotiated(unsigned char verb, unsigned char option) {
  Said& remote = remote_[option];
  Said& local = local_[option];
  auto reply = [this, option](unsigned char answer) { replies_ += negotiation(answer, option); };
  switch (verb) {
    case kWill:  // the server offers to use the option
      if (wanted(option)) {
        if (!remote.on) reply(kDo);
        remote = {true, false};
      } else {
        if (!remote.refused) reply(kDont);
        remote = {false, true};
      }
      break;
    case kWont:
      if (remote.on) reply(kDont);
      remote = {false, true};
      break;
    case kDo:  // the server asks this side to use the option
      if (option == kComPortOption) {
        comPort_ = Answer::Accepted;  // the answer to the greeting
        local = {true, false};
      } else if (wanted(option)) {
        if (!local.on) reply(kWill);
        local = {true, false};
      } else {
        if (!local.refused) reply(kWont);
        local = {false, true};
      }
      break;
    case kDont:
      if (option == kComPortOption) {
        comPort_ = Answer::Refused;
      } else if (local.on) {
        reply(kWont);
      }
      local = {false, true};
      break;
    default:
      break;
  }
}

void ComPortClient::comPortReply(const Bytes& payload) {
  if (payload.size() < 5) return;
  const auto command = static_cast<unsigned char>(payload[0]);
  if (command != static_cast<unsigned char>(ComPortCommand::SetBaudRate) + kServerReplyOffset) return;
  std::uint32_t speed = 0;
  for (int i = 1; i <= 4; ++i) speed = speed << 8 | static_cast<unsigned char>(payload[i]);
  // A reply to a question (speed 0) or to an earlier request may come in between.
  if (speed != 0) ackedSpeed_ = speed;
}

Bytes ComPortClient::lineSettings(std::uint32_t bitsPerSecond) {
  askedSpeed_ = bitsPerSecond;
  ackedSpeed_ = 0;
  Bytes out = setBaudRate(bitsPerSecond);
  out += comPortCommand(ComPortCommand::SetDataSize, Bytes(1, 8));
  out += comPortCommand(ComPortCommand::SetParity, Bytes(1, static_cast<char>(kParityNone)));
  out += comPortCommand(ComPortCommand::SetStopSize, Bytes(1, static_cast<char>(kStopBitsOne)));
  for (unsigned char control : {kControlNoFlowControl, kControlDtrOff, kControlRtsOff}) {
    out += comPortCommand(ComPortCommand::SetControl, Bytes(1, static_cast<char>(control)));
  }
  return out;
}

Bytes ComPortClient::purge() const {
  return comPortCommand(ComPortCommand::PurgeData, Bytes(1, static_cast<char>(kPurgeBoth)));
}

}  // namespace lumtor
