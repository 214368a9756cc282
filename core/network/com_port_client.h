#pragma once
// The client's side of a network serial port (RFC 2217) as a conversation, without the socket:
// what to say on connecting, what the server's bytes mean (the line's data, the options it takes
// up or refuses, the acknowledgement of a speed), and the commands that set the line. Options
// other than COM-PORT-OPTION, binary transmission and suppressed go-ahead are refused.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/network/telnet_codec.h"

namespace lumtor {

class ComPortClient {
 public:
  enum class Answer { Awaited, Accepted, Refused };

  // WILL COM-PORT-OPTION, said first.
  Bytes greeting() const;
  // The server's bytes: returns the line's data in them and keeps the replies they call for.
  Bytes receive(std::string_view chunk);
  // What must go back to the server now (answers to its negotiation), emptied by the call.
  Bytes takeReplies();

  // Whether the server has taken up COM-PORT-OPTION (DO), refused it (DONT), or not said yet.
  Answer comPort() const { return comPort_; }
  // Whether anything the server sent was Telnet: a plain TCP port never says IAC.
  bool telnetHeard() const { return telnetHeard_; }

  // The line's settings: the speed, 8 data bits, no parity, one stop bit, no flow control, DTR
  // and RTS off. Only the speed is then awaited (speedAcknowledged): servers in front of a
  // line without modem lines leave the DTR and RTS settings unanswered.
  Bytes lineSettings(std::uint32_t bitsPerSecond);
  // Throws away what waits in the server's buffers, both ways.
  Bytes purge() const;
  // The speed last asked for has been acknowledged.
  bool speedAcknowledged() const { return askedSpeed_ != 0 && ackedSpeed_ == askedSpeed_; }
  // What the server answered to the last speed asked for; 0 before its answer.
  std::uint32_t acknowledgedSpeed() const { return ackedSpeed_; }

 private:
  void negotiated(unsigned char verb, unsigned char option);
  void comPortReply(const Bytes& payload);

  telnet::Decoder decoder_;
  std::vector<telnet::Signal> signals_;
  Bytes replies_;
  Answer comPort_ = Answer::Awaited;
  bool telnetHeard_ = false;
  std::uint32_t askedSpeed_ = 0;
  std::uint32_t ackedSpeed_ = 0;
  // Per option, what this side last said, so that a server that repeats itself is answered once:
  // whether the server may use it (DO) or was told not to (DONT), and the same for this side.
  struct Said {
    bool on = false;
    bool refused = false;
  };
  Said remote_[256] = {};
  Said local_[256] = {};
};

}  // namespace lumtor
