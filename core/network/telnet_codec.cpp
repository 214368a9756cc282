#include "core/network/telnet_codec.h"

namespace lumtor::telnet {

namespace {

char byte(unsigned char value) { return static_cast<char>(value); }
}  // namespace

Bytes escaped(std::string_view data) {
  Bytes out;
  out.reserve(data.size());
  for (char c : data) {
    out.push_back(c);
    if (static_cast<unsigned char>(c) == kIac) out.push_back(c);
  }
  return out;
}

Bytes negotiation(unsigned char verb, unsigned char option) { return {byte(kIac), byte(verb), byte(option)}; }

Bytes comPortCommand(ComPortCommand command, std::string_view value) {
  Bytes out{byte(kIac), byte(kSb), byte(kComPortOption), byte(static_cast<unsigned char>(command))};
  out += escaped(value);
  out += {byte(kIac), byte(kSe)};
  return out;
}

Bytes setBaudRate(std::uint32_t bitsPerSecond) {
  const Bytes value{byte(bitsPerSecond >> 24), byte(bitsPerSecond >> 16), byte(bitsPerSecond >> 8), byte(bitsPerSecond)};
  return comPortCommand(ComPortCommand::SetBaudRate, value);
}

void Decoder::feed(std::string_view chunk, Bytes& data, std::vector<Signal>& said) {
  for (char c : chunk) {
    const auto value = static_cast<unsigned char>(c);
    switch (state_) {
      case State::Data:
        if (value == kIac) {
          state_ = State::Command;
        } else {
          data.push_back(c);
        }
        break;
      case State::Command:
        if (value == kIac) {
          data.push_back(c);  // a doubled 0xFF is one data byte
          state_ = State::Data;
        } else if (value >= kWill && value <= kDont) {
          verb_ = value;
          state_ = State::Option;
        } else if (value == kSb) {
          state_ = State::SubOption;
        } else {
          // NOP, GA, a stray SE and the other one-byte commands carry nothing for a serial line.
          state_ = State::Data;
        }
        break;
      case State::Option:
        said.push_back(Signal{Signal::Kind::Negotiation, verb_, value, {}});
        state_ = State::Data;
        break;
      case State::SubOption:
        pending_ = Signal{Signal::Kind::Subnegotiation, 0, value, {}};
        state_ = State::SubData;
        break;
      case State::SubData:
        if (value == kIac) {
          state_ = State::SubIac;
        } else if (pending_.payload.size() < kLongestPayload) {
          pending_.payload.push_back(c);
        }
        break;
      case State::SubIac:
        if (value == kSe) {
          said.push_back(std::move(pending_));
          pending_ = Signal{};
          state_ = State::Data;
        } else {
          // IAC IAC is a 0xFF of the payload; any other command inside is a broken server's and
          // is taken as a byte too, so that the end is still found.
          if (pending_.payload.size() < kLongestPayload) pending_.payload.push_back(c);
          state_ = State::SubData;
        }
        break;
    }
  }
}

}  // namespace lumtor::telnet
