// How much of the record folder's 100 MB allowance test mode fills, polling and at full line
// speed: the program runs on virtual time with a line flooded by terminal events (and with a
// switcher that only answers the polls), its session record is
// packed as the disk writer packs it (gzip, flushed four times a second), and the figures per
// hour are printed, plain and packed, with the hours that fit in 100 MB.
// Usage: bench_record_size [seconds of traffic, default 60]
#include <cstdio>
#include <string>

#include "bench/flood_traffic.h"
#include "linux/gzip_text.h"
#include "testing/fake_session_files.h"
#include "testing/test_rig.h"

namespace {

struct Sizes {
  double plainBytes = 0;
  double packedBytes = 0;
};

// A switcher that answers every poll with its terminal's status, every terminal on line: test
// mode as it runs through a commissioning.
lumtor::Bytes pollAnswers(int tick) {
  lumtor::Bytes answer = "\x1b" + lumtor::zeroPadded(tick % 11, 2);
  return answer + '\x01';
}

Sizes run(lumtor::Bytes (*traffic)(int), bool mirror, int seconds) {
  lumtor::doubles::TestRig rig;
  lumtor::doubles::FakeSessionFiles records(rig.loop);
  rig.platform.sessionFiles = &records;
  lumtor::Lumtor& app = rig.start();
  app.form().edPorta.setText("COM3");
  app.form().pcPaginas.setActivePage(lumtor::MainForm::kPageModoTeste);
  if (mirror) app.form().cbLogEntrada.setChecked(true);
  app.form().btnIniciaModoTeste.click();

  // Each flush of the recorder reaches the disk writer as one batch, packed with a flush.
  lumtor::linux_platform::GzipWriter packer;
  Sizes sizes;
  std::string file;
  std::size_t handed = 0;
  const int ticks = seconds * 1000 / lumtor::bench::kFloodTickMs;
  for (int tick = 0; tick < ticks; ++tick) {
    rig.serial.arrive(traffic(tick));
    rig.loop.advance(lumtor::bench::kFloodTickMs);
    rig.serial.clearWrites();
    auto takeNew = [&] {
      const std::string& content = records.files[file].content;
      if (content.size() <= handed) return;
      sizes.plainBytes += static_cast<double>(content.size() - handed);
      sizes.packedBytes += static_cast<double>(packer.add(std::string_view(content).substr(handed)).size());
      handed = content.size();
    };
    if (records.current != file) {
      if (!file.empty()) takeNew();  // the end of the part just finished
      file = records.current;
      handed = 0;
    }
    takeNew();
  }
  rig.app.reset();  // the program ends before the record folder it writes to
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
  std::printf("session record of test mode, %d s of each (the flood: %d bytes/s of terminal events)\n", seconds,
              lumtor::bench::kFloodBytesPerSecond);
  constexpr double kAllowance = 100e6;
  struct Scenario {
    const char* name;
    lumtor::Bytes (*traffic)(int);
    bool mirror;
  };
  const Scenario scenarios[] = {{"polling, every terminal answering", pollAnswers, false},
                                {"key flood, key log mirror off", lumtor::bench::floodTraffic, false},
                                {"key flood, key log mirror on", lumtor::bench::floodTraffic, true}};
  for (const Scenario& scenario : scenarios) {
    Sizes s = run(scenario.traffic, scenario.mirror, seconds);
    double plainPerHour = s.plainBytes / seconds * 3600;
    double packedPerHour = s.packedBytes / seconds * 3600;
    std::printf("  %-34s plain %8.1f MB/h, packed %7.1f MB/h (1:%4.1f); 100 MB hold %7.1f h (plain: %.2f h)\n",
                scenario.name, plainPerHour / 1e6, packedPerHour / 1e6, s.plainBytes / s.packedBytes,
                kAllowance / packedPerHour, kAllowance / plainPerHour);
  }
  return 0;
}
