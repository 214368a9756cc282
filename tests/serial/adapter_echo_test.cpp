// The adapter's echo: what was sent comes back ahead of the answers, within the bytes' time on
// the wire and the margin; anything else reaches the readers as it came.
#include "core/serial/adapter_echo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lumtor {
namespace {

using namespace std::string_literals;

constexpr std::int64_t kMargin = AdapterEcho::kMarginMs;

// At `timeMs` the program sends `bytes` at `speed`, or (speed 0) `bytes` arrive and `kept` is
// what is left of them for the readers.
struct Step {
  std::int64_t timeMs;
  Bytes bytes;
  int speed = 0;
  Bytes kept = {};
};

struct EchoCase {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

Step send(std::int64_t timeMs, const Bytes& bytes, int speed = 115200) { return {timeMs, bytes, speed}; }
Step arrive(std::int64_t timeMs, const Bytes& bytes, const Bytes& kept) { return {timeMs, bytes, 0, kept}; }

const Bytes kStatus = "\x1b" "00\x01";
const Bytes kLong(600, 'a');  // 157 ms on the wire at 38400 bit/s

const EchoCase kCases[] = {
    {"EchoAloneGoes", {send(0, "T00"), arrive(1, "T00", "")}},
    {"EchoAheadOfTheAnswerGoesAndTheAnswerStays", {send(0, "T00"), arrive(2, "T00" + kStatus, kStatus)}},
    {"EchoInPiecesGoesPieceByPiece",
     {send(0, "D05Aaaaa"), arrive(1, "D0", ""), arrive(2, "5Aa", ""), arrive(3, "aaa" + kStatus, kStatus)}},
    {"EchoOfSeveralWritesGoesInTheirOrder", {send(0, "D05A"), send(0, "T01"), arrive(1, "D05AT01" + kStatus, kStatus)}},
    {"AnswerWithoutEchoStaysAndEndsTheWait",
     {send(0, "T00"), arrive(1, kStatus, kStatus), arrive(2, "T00", "T00")}},
    {"BytesNothingWasSentForStay", {arrive(0, "05A", "05A")}},
    {"NoiseInsideAnEchoStaysAndTheRestOfTheEchoGoes", {send(0, "XYZVF"), arrive(1, "XY1", "1"), arrive(2, "ZVF", "")}},
    {"AnEchoCutShortIsNotAwaitedPastItsTime",
     {send(0, "D05A"), arrive(1, "D0", ""), arrive(2 + kMargin, "5A", "5A")}},
    {"AnswersAheadOfTheFirstEchoEndTheWait", {send(0, "T00"), arrive(1, kStatus + "T00", kStatus + "T00")}},
    {"OnceTheLineEchoesAnswersAheadOfAnEchoStay",
     {send(0, "T00"), arrive(1, "T00", ""), send(50, "T01"), arrive(51, kStatus + "T01", kStatus)}},
    {"EchoJustWithinTheWireTimeAndMarginGoes", {send(0, "V"), arrive(1 + kMargin, "V", "")}},
    {"EchoLaterThanTheWireTimeAndMarginStays", {send(0, "V"), arrive(2 + kMargin, "V", "V")}},
    {"LongWriteAtALowSpeedIsAwaitedLonger",
     {send(0, kLong, 38400), arrive(157 + kMargin, kLong, "")}},
    {"LongWriteAtALowSpeedIsNotAwaitedForever",
     {send(0, kLong, 38400), arrive(158 + kMargin, kLong, kLong)}},
    // The second write goes on the wire only after the first: 105 ms each at 9600 bit/s.
    {"WritesQueueOnTheWire",
     {send(0, Bytes(100, 'a'), 9600), send(0, "T01" + Bytes(97, 'a'), 9600), arrive(105 + kMargin, Bytes(100, 'a'), ""),
      arrive(210 + kMargin, "T01" + Bytes(97, 'a'), "")}},
    {"AnExpiredWriteIsSkippedForTheNextOne",
     {send(0, "V"), send(500, "T00"), arrive(501, "T00", "")}},
};

class AdapterEchoTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(AdapterEchoTest, TakesTheEchoOffTheFrontOnly) {
  AdapterEcho echo;
  for (const Step& step : GetParam().steps) {
    if (step.speed) {
      echo.sent(step.bytes, step.timeMs, step.speed);
      continue;
    }
    Bytes chunk = step.bytes;
    const bool stripped = echo.strip(chunk, step.timeMs);
    EXPECT_EQ(chunk, step.kept) << "at " << step.timeMs;
    EXPECT_EQ(stripped, step.kept.size() < step.bytes.size()) << "at " << step.timeMs;
  }
}

INSTANTIATE_TEST_SUITE_P(Serial, AdapterEchoTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Noise bytes (`kNoise`) arriving at every position of the echo of a display command, whose
// tail "05A" would read as a key of terminal 05: in one chunk and byte by byte, on a line that has
// echoed a poll before and on one that has not. Only the noise reaches the readers; noise ahead of
// the first echo of a line ends the wait (nothing says the adapter echoes), and all arrives.
const Bytes kDisplay = "D05A";

struct NoiseCase {
  std::size_t position;
  Bytes noise;
  bool lineEchoedBefore;
  bool byteByByte;
};
void PrintTo(const NoiseCase& c, std::ostream* os) {
  *os << "noise of " << c.noise.size() << " at " << c.position << (c.lineEchoedBefore ? ", line echoing" : "")
      << (c.byteByByte ? ", byte by byte" : "");
}

std::vector<NoiseCase> noiseCases() {
  std::vector<NoiseCase> cases;
  for (const Bytes& noise : {Bytes("\x9c"), Bytes("\x1b" "7")}) {
    for (std::size_t position = 0; position <= kDisplay.size(); ++position) {
      for (bool echoed : {false, true}) {
        for (bool byteByByte : {false, true}) cases.push_back({position, noise, echoed, byteByByte});
      }
    }
  }
  return cases;
}

class NoiseInAnEcho : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(NoiseInAnEcho, OnlyTheNoiseReachesTheReaders) {
  const NoiseCase& c = GetParam();
  AdapterEcho echo;
  std::int64_t now = 0;
  if (c.lineEchoedBefore) {
    echo.sent("T00", now, 115200);
    Bytes poll = "T00";
    echo.strip(poll, ++now);
    ASSERT_EQ(poll, "");
    now += 50;
  }
  echo.sent(kDisplay, now, 115200);
  Bytes line = kDisplay;
  line.insert(c.position, c.noise);
  Bytes kept;
  if (c.byteByByte) {
    for (char byte : line) {
      Bytes chunk(1, byte);
      echo.strip(chunk, ++now);
      kept += chunk;
    }
  } else {
    kept = line;
    echo.strip(kept, ++now);
  }
  const bool aheadOfAFirstEcho = c.position == 0 && !c.lineEchoedBefore;
  EXPECT_EQ(kept, aheadOfAFirstEcho ? line : c.noise);
}

INSTANTIATE_TEST_SUITE_P(Serial, NoiseInAnEcho, ::testing::ValuesIn(noiseCases()));

TEST(AdapterEchoForget, NothingSentBeforeIsAwaitedAnyMore) {
  AdapterEcho echo;
  echo.sent("T00", 0, 115200);
  echo.forget();
  Bytes chunk = "T00";
  EXPECT_FALSE(echo.strip(chunk, 1));
  EXPECT_EQ(chunk, "T00");
}

}  // namespace
}  // namespace lumtor
