// libFuzzer target for the Telnet framing of network serial ports: a server's stream cut into
// reads at arbitrary places must give the same data, answers and acknowledged speed as in one
// read, answers must stay bounded, and data doubled on the way out must come back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/network/com_port_client.h"
#include "core/network/telnet_codec.h"

namespace {

using lumtor::Bytes;
using lumtor::ComPortClient;

[[noreturn]] void fault(const char* what, const Bytes& stream) {
  std::fprintf(stderr, "telnet_fuzz: %s (stream of %zu bytes)\n", what, stream.size());
  std::abort();
}

struct Outcome {
  Bytes data;
  Bytes replies;
  ComPortClient::Answer comPort;
  std::uint32_t speed;
};

Outcome whole(const Bytes& stream) {
  ComPortClient client;
  client.lineSettings(115200);
  Bytes data = client.receive(stream);
  return {data, client.takeReplies(), client.comPort(), client.acknowledgedSpeed()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const Bytes stream = in.ConsumeRandomLengthString(4096);
  const Outcome once = whole(stream);

  ComPortClient client;
  client.lineSettings(115200);
  Outcome pieces{{}, {}, {}, 0};
  for (std::size_t at = 0; at < stream.size();) {
    std::size_t length = in.remaining_bytes() > 0 ? in.ConsumeIntegralInRange<std::size_t>(1, 16) : stream.size() - at;
    length = std::min(length, stream.size() - at);
    pieces.data += client.receive(std::string_view(stream).substr(at, length));
    pieces.replies += client.takeReplies();
    at += length;
  }
  if (pieces.data != once.data) fault("the data depends on where the reads were cut", stream);
  if (!client.takeReplies().empty()) fault("answers were left behind", stream);
  if (pieces.replies != once.replies) fault("the answers depend on where the reads were cut", stream);
  if (client.comPort() != once.comPort || client.acknowledgedSpeed() != once.speed) {
    fault("the option's answer or the speed depends on where the reads were cut", stream);
  }
  if (once.data.size() > stream.size()) fault("more data came out than went in", stream);
  // Each option is answered at most twice per direction (taken up, then withdrawn).
  if (once.replies.size() > 3 * 4 * 256) fault("the answers grew without bound", stream);

  ComPortClient loopBack;
  if (loopBack.receive(lumtor::telnet::escaped(stream)) != stream) fault("doubled data did not come back unchanged", stream);
  return 0;
}
