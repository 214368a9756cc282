#pragma once
// The Telnet framing of a network serial port (RFC 854, with the COM-PORT-OPTION of RFC 2217):
// the byte 0xFF (IAC) doubled in data, option negotiation and subnegotiations. The decoder takes
// the server's stream in chunks of any size; a sequence may be cut anywhere between two chunks.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/bytes.h"

namespace lumtor::telnet {

inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;

inline constexpr unsigned char kBinary = 0;
inline constexpr unsigned char kEcho = 1;
inline constexpr unsigned char kSuppressGoAhead = 3;
inline constexpr unsigned char kComPortOption = 44;

// COM-PORT-OPTION commands from the client; the server answers each with the command + 100.
enum class ComPortCommand : unsigned char {
  SetBaudRate = 1,
  SetDataSize = 2,
  SetParity = 3,
  SetStopSize = 4,
  SetControl = 5,
  PurgeData = 12,
};
inline constexpr unsigned char kServerReplyOffset = 100;

// Values of the commands as this program uses them.
inline constexpr unsigned char kParityNone = 1;
inline constexpr unsigned char kStopBitsOne = 1;
inline constexpr unsigned char kControlNoFlowControl = 1;
inline constexpr unsigned char kControlDtrOff = 9;
inline constexpr unsigned char kControlRtsOff = 12;
inline constexpr unsigned char kPurgeBoth = 3;

// `data` with every 0xFF doubled, as it must go out.
Bytes escaped(std::string_view data);
// IAC, the verb (WILL, WONT, DO, DONT) and the option.
Bytes negotiation(unsigned char verb, unsigned char option);
// IAC SB COM-PORT-OPTION, the command, its value (0xFF doubled), IAC SE.
Bytes comPortCommand(ComPortCommand command, std::string_view value);
// SET-BAUDRATE with the speed as four bytes, most significant first.
Bytes setBaudRate(std::uint32_t bitsPerSecond);

// One thing the server said besides its data.
struct Signal {
  enum class Kind { Negotiation, Subnegotiation };
  Kind kind = Kind::Negotiation;
  unsigned char verb = 0;    // WILL, WONT, DO or DONT for a negotiation
  unsigned char option = 0;
  Bytes payload;             // a subnegotiation's bytes after its option, undoubled
};

class Decoder {
 public:
  // A subnegotiation longer than this keeps only its first bytes: no server needs more, and a
  // broken one cannot grow the buffer.
  static constexpr std::size_t kLongestPayload = 64;

  // Appends the data bytes of `chunk` to `data` and the signals it completes to `said`.
  void feed(std::string_view chunk, Bytes& data, std::vector<Signal>& said);
  // True while a sequence has begun and not ended.
  bool midSequence() const { return state_ != State::Data; }

 private:
  enum class State { Data, Command, Option, SubOption, SubData, SubIac };
  State state_ = State::Data;
  unsigned char verb_ = 0;
  Signal pending_;
};

}  // namespace lumtor::telnet
