// Whatever the switcher sends, a tick ends, the grid keeps its shape and only terminals 00 to 10
// have rows.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/testmode/test_mode_fixture.h"

namespace lumtor {
namespace {

using namespace std::string_literals;

// Bytes that mean something to test mode come up often; the rest is any byte.
Bytes randomStream(std::mt19937& random) {
  // Repeats act as weights: ESC fills 3 of the 23 places, '0' four and '1' three. The s suffix
  // covers the whole joined literal and keeps the NUL in it.
  static const Bytes kMeaningful = "\x1b\x1b\x1b" "0123456789" "01010" "\x00\x01\x08\x0d\x7f"s;
  std::size_t length = random() % 40;
  Bytes stream;
  for (std::size_t i = 0; i < length; ++i) {
    // One byte in three is drawn from all 256 values, the others from the table. A length of 0 is
    // possible too, giving a tick with nothing received.
    stream += random() % 3 == 0 ? static_cast<char>(random() % 256) : kMeaningful[random() % kMeaningful.size()];
  }
  return stream;
}

// Long runs of one byte, running digits, and answers cut off at different points. They are played
// in this order into one running test mode, so a cut-off answer is followed by the next stream
// without a restart between them.
std::vector<Bytes> nastyStreams() {
  std::vector<Bytes> streams;
  for (std::size_t n : {1, 2, 3, 4, 5, 7, 64, 1000}) {
    streams.push_back(Bytes(n, '\x1b'));
    streams.push_back(Bytes(n, '7'));
    streams.push_back(Bytes(n, '\x00'));
    streams.push_back(Bytes(n, '\xff'));
    Bytes digits;
    for (std::size_t i = 0; i < n; ++i) digits += static_cast<char>('0' + i % 10);
    streams.push_back(digits);
  }
  const std::vector<Bytes> truncated{kEscape, kEscape + "0", kEscape + "03", "0", "05",
                                     kEscape + "9", "\x00"s, "99"};
  streams.insert(streams.end(), truncated.begin(), truncated.end());
  streams.push_back(kEscape + "\x1b\x1b\x01");
  streams.push_back(kEscape + "00" + kEscape + "01" + kEscape);
  return streams;
}

class RandomStreams : public TestModeRunning {
 protected:
  // The ASSERTs leave only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop at
  // the first bad stream.
  void tickAndCheck(const Bytes& stream) {
    rig.serial.arrive(stream);
    rig.loop.advance(50);
    const Grid& grid = form().sgMonitor;
    ASSERT_EQ(grid.cell(0, 0), "ID") << printable(stream);
    ASSERT_EQ(grid.cell(1, 0), "Status");
    ASSERT_EQ(grid.cell(2, 0), "Dados");
    // Row 0 holds the headings, so terminal 00 sits in row 1 and terminal 10 in row 11.
    for (int row = 1; row < grid.rows(); ++row) {
      ASSERT_EQ(grid.cell(0, row), zeroPadded(row - 1, 2)) << printable(stream);
      const Bytes& status = grid.cell(1, row);
      ASSERT_TRUE(status.empty() || status == "ON" || status == "OFF") << status;
      const Bytes& data = grid.cell(2, row);
      // 35 is the padded width for short data: up to seven bytes without a NUL fit, as 7 + 7 * 4 =
      // 35. A longer run of bytes in one cell would break this.
      ASSERT_TRUE(data.empty() || data.size() == 35) << printable(data);
      // Counts cells seen at each tick, not changes: a terminal that stays ON adds one every time.
      if (status == "ON") ++onLineSeen;
      if (!data.empty()) ++keysShown;
    }
    const Bytes& selected = form().lbTERM.caption();
    ASSERT_EQ(selected.size(), 2u);
    ASSERT_TRUE(integerOr(selected, -1) >= 0 && integerOr(selected, -1) <= 10) << selected;
    if (!rig.ticking("tmPrograma")) {
      // Only the ESC 2.0 answer stops test mode here; start it again.
      ASSERT_EQ(form().mmLog.text(), "Versão ESC 2.0\r\nConfigure para Versão ESC 3.0"_cp) << printable(stream);
      ++esc20Stops;
      // Without this the remaining streams would meet a stopped test mode.
      form().btnIniciaModoTeste.click();
      ASSERT_TRUE(rig.ticking("tmPrograma"));
    }
  }

  // Hex for the failure messages, 0x1B giving "1B ". The loop variable is unsigned so that bytes
  // from 0x80 up do not give a negative index.
  static std::string printable(const Bytes& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += ' ';
    }
    return out;
  }

  int onLineSeen = 0;
  int keysShown = 0;
  int esc20Stops = 0;
};

TEST_F(RandomStreams, KeepTheGridInShapeAndTheLoopEnding) {
  form().cbLogEntrada.setChecked(true);
  // A fixed seed gives the same streams on every run, so the counts checked at the end repeat as
  // well. Changing how randomStream draws its numbers changes all the streams.
  std::mt19937 random(20261214);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_NO_FATAL_FAILURE(tickAndCheck(randomStream(random)));
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  // The streams did reach every kind of event.
  EXPECT_GT(onLineSeen, 0);
  EXPECT_GT(keysShown, 0);
  EXPECT_GT(esc20Stops, 0);
  // More than one write for every three ticks on average, so test mode kept sending throughout.
  EXPECT_GT(rig.serial.writes().size(), 1000u);
}

TEST_F(RandomStreams, NastyStreamsToo) {
  form().cbLogEntrada.setChecked(true);
  for (const Bytes& stream : nastyStreams()) {
    ASSERT_NO_FATAL_FAILURE(tickAndCheck(stream));
  }
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

}  // namespace
}  // namespace lumtor
