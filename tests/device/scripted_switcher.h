#pragma once
// A small scripted switcher for the far end of the fake serial line: it hears only what is sent
// at its own speed, answers "V" with a banner (or a scripted reply, possibly in pieces) after a
// delay, answers the three setting queries and takes a configuration write, whose serial-speed
// field changes the speed it listens at from then on.
#include <cstdint>
#include <optional>
#include <vector>

#include "testing/fake_serial_device.h"

namespace lumtor::doubles {

class ScriptedSwitcher : public FakeSerialDevice::FarSide {
 public:
  struct Piece {
    Bytes bytes;
    std::int64_t delayMs;  // after the command was heard
  };
  struct Heard {
    std::int64_t timeMs;
    Bytes bytes;
    int bitsPerSecond;
  };

  // Speeds by the index the switcher stores.
  static constexpr int kSpeeds[] = {57600, 115200, 38400, 230400};

  ScriptedSwitcher(VirtualEventLoop& loop, FakeSerialDevice& line) : loop_(loop), line_(line) {
    line_.attach(this);
  }
  ~ScriptedSwitcher() override { line_.attach(nullptr); }

  int speed = 115200;
  bool answersIdentify = true;
  std::vector<Piece> identifyReply{{"Comutadora Morvane", 10}};
  bool answersQueries = true;
  std::int64_t queryDelayMs = 20;
  int baudIndex = 1;
  int rs485Index = 1;
  int escIndex = 0;
  // Replaces the digit of a query's answer ("XYZVF", "XYZCF", "XYZSF") when set.
  std::optional<Bytes> baudReply, rs485Reply, escReply;

  // Every write of the program, at whatever speed it came.
  std::vector<Heard> heard;
  int writesTaken = 0;

  void received(const Bytes& bytes, int bitsPerSecond) override {
    heard.push_back({loop_.nowMs(), bytes, bitsPerSecond});
    if (bitsPerSecond != speed) return;  // garbled at the wrong speed
    if (bytes == "V") {
      if (!answersIdentify) return;
      for (const Piece& piece : identifyReply) line_.arrive(piece.bytes, piece.delayMs);
    } else if (bytes == "XYZVF") {
      answer(baudReply, baudIndex);
    } else if (bytes == "XYZCF") {
      answer(rs485Reply, rs485Index);
    } else if (bytes == "XYZSF") {
      answer(escReply, escIndex);
    } else if (bytes.size() >= 6 && bytes.compare(0, 3, "XYZ") == 0 && bytes.substr(bytes.size() - 3) == "F\x1B\x1B") {
      takeWrite(bytes.substr(3, bytes.size() - 6));
    }
  }

  // What the program sent, in order, without the times.
  std::vector<Bytes> commands() const {
    std::vector<Bytes> all;
    for (const Heard& h : heard) all.push_back(h.bytes);
    return all;
  }

 private:
  void answer(const std::optional<Bytes>& scripted, int index) {
    if (!answersQueries) return;
    line_.arrive(scripted ? *scripted : Bytes(1, static_cast<char>('0' + index)), queryDelayMs);
  }

  void takeWrite(const Bytes& fields) {
    ++writesTaken;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
      int value = fields[i + 1] - '0';
      switch (fields[i]) {
        case 'B': baudIndex = value; break;
        case 'D': rs485Index = value; break;
        case 'E': escIndex = value; break;
        default: break;
      }
    }
    if (baudIndex >= 0 && baudIndex < 4) speed = kSpeeds[baudIndex];
  }

  VirtualEventLoop& loop_;
  FakeSerialDevice& line_;
};

}  // namespace lumtor::doubles
