// The Telnet framing of a network serial port and the client's conversation with its server:
// what reaches the line, what goes back, whatever way the server's stream is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/network/com_port_client.h"
#include "core/network/network_address.h"
#include "core/network/telnet_codec.h"

namespace lumtor {
namespace {

using namespace telnet;

// Takes ints so that a table can mix decimal Telnet codes, hex values and character literals. Each
// is narrowed to one byte, so 0xFF and 255 give the same byte even where char is signed. The
// length comes from the list, so a zero stays in the result instead of ending it as it would in a
// string literal.
Bytes raw(std::initializer_list<int> values) {
  Bytes bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A speed travels as four bytes, highest first: 115200 is 0x0001C200, hence 0, 1, 0xC2, 0.
// Doubling applies to the value inside a request too, or a 0xFF there would read as the start of a
// command; the 255s that open and close the request stay single.
TEST(TelnetEncoding, DataAndCommandsGoOutWithEvery0xFFDoubled) {
  const struct {
    const char* name;
    Bytes produced;
    Bytes expected;
  } cases[] = {
      {"plain data", escaped("V\r\x01"), "V\r\x01"},
      {"one 0xFF", escaped(raw({0xFF})), raw({0xFF, 0xFF})},
      {"0xFF among bytes", escaped(raw({'a', 0xFF, 0xFF, 'b'})), raw({'a', 0xFF, 0xFF, 0xFF, 0xFF, 'b'})},
      {"NUL and CR untouched", escaped(Bytes("\r\0", 2)), Bytes("\r\0", 2)},
      {"WILL COM-PORT-OPTION", negotiation(kWill, kComPortOption), raw({255, 251, 44})},
      {"SET-BAUDRATE 115200", setBaudRate(115200), raw({255, 250, 44, 1, 0, 1, 0xC2, 0x00, 255, 240})},
      {"SET-BAUDRATE 230400", setBaudRate(230400), raw({255, 250, 44, 1, 0, 3, 0x84, 0x00, 255, 240})},
      {"a value holding 0xFF", setBaudRate(0xFF), raw({255, 250, 44, 1, 0, 0, 0, 0xFF, 0xFF, 255, 240})},
      {"PURGE-DATA both", ComPortClient().purge(), raw({255, 250, 44, 12, 3, 255, 240})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.produced, c.expected);
  }
}

// Compares the whole byte string, so the order of the seven requests is fixed as well as their
// content, with the speed first. The speed bytes 0xE1, 0x00 are 225 * 256 = 57600.
TEST(TelnetEncoding, TheLineSettingsAreSpeedEightBitsNoParityOneStopNoFlowControlDtrAndRtsOff) {
  ComPortClient client;
  EXPECT_EQ(client.lineSettings(57600),
            raw({255, 250, 44, 1, 0, 0, 0xE1, 0x00, 255, 240,  // 57600 bit/s
                 255, 250, 44, 2, 8, 255, 240,                 // 8 data bits
                 255, 250, 44, 3, 1, 255, 240,                 // no parity
                 255, 250, 44, 4, 1, 255, 240,                 // one stop bit
                 255, 250, 44, 5, 1, 255, 240,                 // no flow control
                 255, 250, 44, 5, 9, 255, 240,                 // DTR off
                 255, 250, 44, 5, 12, 255, 240}));             // RTS off
}

// One stream from a server, what it holds for the line, and what the client must answer.
struct StreamCase {
  const char* name;
  Bytes stream;
  Bytes data;
  // Everything the client queues over the whole stream, in order; empty means the server must get
  // no answer.
  Bytes replies;
  // Stays Awaited unless the stream itself carries DO or DONT for option 44.
  ComPortClient::Answer comPort = ComPortClient::Answer::Awaited;
  // Zero stands for no speed acknowledged. These clients never ask for a speed, so a nonzero value
  // here is simply what the server reported.
  std::uint32_t acknowledged = 0;
};

// Built once and shared by the three tests that feed the same streams whole, cut in two and byte
// by byte. In the greeting row, WILL 3 draws DO 3, DO 3 draws WILL 3, WILL 1 draws DONT 1, and the
// DONT 1 that follows draws nothing since that option was never on. The closing DO 44 changes the
// COM-PORT state without a reply.
const std::vector<StreamCase>& streamCases() {
  static const std::vector<StreamCase> cases = {
      {"plain bytes", "T.Vorn Comut", "T.Vorn Comut", ""},
      {"NUL and CR NUL pass", Bytes("\0\r\0x", 4), Bytes("\0\r\0x", 4), ""},
      {"a doubled 0xFF is one byte", raw({'k', 0xFF, 0xFF, 'z'}), raw({'k', 0xFF, 'z'}), ""},
      {"two doubled 0xFF in a row", raw({0xFF, 0xFF, 0xFF, 0xFF}), raw({0xFF, 0xFF}), ""},
      {"COM-PORT taken up", raw({255, 253, 44}), "", "", ComPortClient::Answer::Accepted},
      {"COM-PORT refused", raw({255, 254, 44}), "", "", ComPortClient::Answer::Refused},
      // As ser2net greets: WILL and DO of go-ahead, echo and binary, then DO COM-PORT.
      {"ser2net's greeting",
       raw({255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44}), "",
       raw({255, 253, 3, 255, 251, 3, 255, 254, 1, 255, 251, 0, 255, 253, 0}), ComPortClient::Answer::Accepted},
      {"unknown options refused",
       raw({255, 251, 24, 255, 253, 31, 255, 251, 200}), "", raw({255, 254, 24, 255, 252, 31, 255, 254, 200})},
      {"a repeated offer is answered once", raw({255, 251, 24, 255, 251, 24, 255, 253, 3, 255, 253, 3}), "",
       raw({255, 254, 24, 255, 251, 3})},
      {"a refusal of what was never on needs no answer", raw({255, 252, 24, 255, 254, 31}), "", ""},
      {"an option withdrawn is acknowledged", raw({255, 251, 0, 255, 252, 0}), "", raw({255, 253, 0, 255, 254, 0})},
      {"the speed acknowledged", raw({255, 250, 44, 101, 0, 0, 0xE1, 0x00, 255, 240}), "", "",
       ComPortClient::Answer::Awaited, 57600},
      {"a speed whose value holds 0xFF", raw({255, 250, 44, 101, 0, 0, 1, 0xFF, 0xFF, 255, 240}), "", "",
       ComPortClient::Answer::Awaited, 0x1FF},
      {"other acknowledgements are no speed", raw({255, 250, 44, 105, 1, 255, 240, 255, 250, 44, 112, 3, 255, 240}),
       "", ""},
      {"a subnegotiation of another option is passed over", raw({255, 250, 24, 1, 255, 240, 'o', 'k'}), "ok", ""},
      {"one-byte commands carry nothing", raw({'a', 255, 241, 'b', 255, 249, 'c'}), "abc", ""},
      {"data around a subnegotiation",
       raw({'A', 0xFF, 0xFF, 255, 250, 44, 101, 0, 1, 0xC2, 0, 255, 240, 'B'}), raw({'A', 0xFF, 'B'}), "",
       ComPortClient::Answer::Awaited, 115200},
  };
  return cases;
}

// Data and replies are passed in because the caller may have gathered them over several reads; the
// COM-PORT state and the speed are read from the client, as they stand after the last one.
void expectOutcome(const StreamCase& c, ComPortClient& client, const Bytes& data, const Bytes& replies) {
  EXPECT_EQ(data, c.data);
  EXPECT_EQ(replies, c.replies);
  EXPECT_EQ(client.comPort(), c.comPort);
  EXPECT_EQ(client.acknowledgedSpeed(), c.acknowledged);
}

TEST(ComPortClientStream, EachStreamInOneReadGivesItsDataAndAnswers) {
  for (const StreamCase& c : streamCases()) {
    SCOPED_TRACE(c.name);
    ComPortClient client;
    Bytes data = client.receive(c.stream);
    // Replies are taken only after the stream has been received, since receiving is what queues
    // them.
    expectOutcome(c, client, data, client.takeReplies());
  }
}

// Whatever byte a read ends on, the next read carries on from there.
TEST(ComPortClientStream, EveryCutOfEveryStreamIntoTwoReadsGivesTheSame) {
  for (const StreamCase& c : streamCases()) {
    // Both halves hold at least one byte: a three-byte stream such as DO COM-PORT is cut after
    // byte 1 and after byte 2, in the middle of the command each time.
    for (std::size_t cut = 1; cut < c.stream.size(); ++cut) {
      SCOPED_TRACE(std::string(c.name) + ", cut after byte " + std::to_string(cut));
      ComPortClient client;
      Bytes data = client.receive(c.stream.substr(0, cut));
      // Taking the replies between the reads also checks that they are handed over once: an answer
      // completed in the first half and returned again after the second would appear twice.
      Bytes replies = client.takeReplies();
      data += client.receive(c.stream.substr(cut));
      replies += client.takeReplies();
      expectOutcome(c, client, data, replies);
    }
  }
}

TEST(ComPortClientStream, OneByteAtATimeGivesTheSame) {
  for (const StreamCase& c : streamCases()) {
    SCOPED_TRACE(c.name);
    ComPortClient client;
    Bytes data;
    Bytes replies;
    for (char byte : c.stream) {
      // The explicit length of one keeps a NUL byte as data.
      data += client.receive(Bytes(1, byte));
      replies += client.takeReplies();
    }
    expectOutcome(c, client, data, replies);
  }
}

TEST(ComPortClientStream, AnAcknowledgementCountsOnlyForTheSpeedLastAskedFor) {
  ComPortClient client;
  // The returned bytes are not needed here; the call is made because it sets 57600 as the speed
  // whose acknowledgement counts.
  client.lineSettings(57600);
  EXPECT_FALSE(client.speedAcknowledged());
  client.receive(raw({255, 250, 44, 101, 0, 1, 0xC2, 0, 255, 240}));  // an earlier 115200
  EXPECT_FALSE(client.speedAcknowledged());
  client.receive(raw({255, 250, 44, 101, 0, 0, 0xE1, 0, 255, 240}));
  EXPECT_TRUE(client.speedAcknowledged());
  client.lineSettings(230400);
  EXPECT_FALSE(client.speedAcknowledged()) << "a new speed waits for its own answer";
  // Asking again also clears the recorded speed, so the earlier 57600 cannot pass for an answer to
  // 230400.
  EXPECT_EQ(client.acknowledgedSpeed(), 0u);
}

TEST(ComPortClientStream, APlainTcpStreamIsNoTelnetButOneWithIacIs) {
  ComPortClient plain;
  plain.receive("Comutadora Morvane");
  EXPECT_FALSE(plain.telnetHeard());
  ComPortClient cut;
  // The read ends on a lone 255 with no command byte after it, and that alone must count as
  // Telnet.
  cut.receive(raw({'x', 255}));
  EXPECT_TRUE(cut.telnetHeard());
}

TEST(TelnetDecoder, AnOverlongSubnegotiationKeepsItsHeadAndTheStreamGoesOn) {
  Decoder decoder;
  Bytes data;
  std::vector<Signal> signals;
  // The excess is dropped up to the closing 255, 240: none of it may spill into the data, and the
  // bytes after it must come through as usual.
  decoder.feed(raw({255, 250, 44}) + Bytes(10000, 'x') + raw({255, 240}) + "after", data, signals);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0].payload.size(), Decoder::kLongestPayload);
  EXPECT_EQ(data, "after");
}

TEST(NetworkAddressText, OnlyAnRfc2217AddressWithAHostAndAPortIsOne) {
  const struct {
    const char* text;
    // Null marks a text that must be rejected; the port beside it is then not looked at.
    const char* host;
    int port;
  } cases[] = {
      {"rfc2217://cabine-3:2001", "cabine-3", 2001},
      {"  RFC2217://10.0.0.7:4001/ ", "10.0.0.7", 4001},
      {"rfc2217://[fe80::1%eth0]:2217", "fe80::1%eth0", 2217},
      {"rfc2217://host:65535", "host", 65535},
      {"rfc2217://host:0", nullptr, 0},
      {"rfc2217://host:65536", nullptr, 0},
      {"rfc2217://host", nullptr, 0},
      {"rfc2217://:2001", nullptr, 0},
      {"rfc2217://ho st:2001", nullptr, 0},
      {"rfc2217://host:20a1", nullptr, 0},
      {"tcp://host:2001", nullptr, 0},
      {"host:2001", nullptr, 0},
      {"COM3", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<NetworkAddress> address = parseNetworkAddress(c.text);
    // An ASSERT, as the lines below use the parsed address and the expected host, which exist only
    // for accepted texts.
    ASSERT_EQ(address.has_value(), c.host != nullptr);
    if (!address) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
  EXPECT_EQ(shownAddress({"cabine-3", 2001}), "cabine-3:2001");
  // A host with colons of its own is shown in brackets, so that the last colon clearly starts the
  // port.
  EXPECT_EQ(shownAddress({"::1", 2001}), "[::1]:2001");
}

}  // namespace
}  // namespace lumtor
