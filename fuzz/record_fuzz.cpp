// libFuzzer target of session records from disk: any bytes as a record file, plain, packed by
// the program's own gzip writer when the first byte is odd, or a gzip stream of their own. A file
// is refused with one sentence that names it, and a text that does not read with one that names
// its line; a record that reads is replayed to the program's own commands and answered as it
// says, and the installation report of it is made, printed to PDF where the build has Qt (the
// report's fonts and writer are Qt's). Anything else aborts with its sentence.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/diagnostics/installation_report.h"
#include "core/diagnostics/recorded_session.h"
#include "core/record/record_format.h"
#include "linux/gzip_text.h"
#include "linux/record_file.h"
#include "sim/model/replay.h"

#ifdef LUMTOR_FUZZ_PDF
#include <QGuiApplication>
#include <memory>

#include "qt/report_printer.h"
#endif

namespace {

using lumtor::record::EventKind;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "record_fuzz: %s\n", what.c_str());
  std::abort();
}

// The file each input is written to, and its report; gone when the fuzzer ends.
struct ScratchFile {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("record_fuzz." + std::to_string(getpid()) + ".log.gz")).string();
  ~ScratchFile() {
    std::error_code ignored;  // nothing is left to tell at the end
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + ".pdf", ignored);
  }
};

const std::string& recordPath() {
  static const ScratchFile file;
  return file.path;
}

std::string fileOf(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) return bytes;
  lumtor::linux_platform::GzipWriter packed;
  return packed.add(bytes) + packed.finish();
}

// The record's commands sent again in order are each answered with what followed them there.
void replayOwnCommands(const std::vector<lumtor::record::Event>& events) {
  lumtor::sim::Replay replay(events);
  std::size_t expected = 0, answered = 0, ends = 0;
  bool sent = false;
  for (const auto& event : events) {
    if (event.kind == EventKind::Sent) sent = true;
    if (event.kind == EventKind::Received && sent) ++expected;
  }
  for (const auto& event : events) {
    if (event.kind != EventKind::Sent) continue;
    lumtor::sim::ReplayOutcome outcome = replay.receive(event.bytes, event.bitsPerSecond);
    answered += outcome.answers.size();
    for (const std::string& note : outcome.notes) {
      if (note != "the program has sent every command of the record") fault("the replay of its own commands says: " + note);
      ++ends;
    }
  }
  if (answered != expected) {
    fault("the replay answered " + std::to_string(answered) + " times where the record has " + std::to_string(expected));
  }
  if (ends != (replay.commandCount() > 0 ? 1u : 0u)) fault("the replay's end was told " + std::to_string(ends) + " times");
}

#ifdef LUMTOR_FUZZ_PDF
void print(const lumtor::InstallationReport& made) {
  const std::string pdf = recordPath() + ".pdf";
  try {
    lumtor::qt_ui::QtReportPrinter().print(made, pdf);
  } catch (const std::exception& error) {
    fault(std::string("the report was not printed: ") + error.what());
  }
  std::ifstream in(pdf, std::ios::binary);
  char head[5] = {};
  if (!in.read(head, 4) || std::string_view(head, 4) != "%PDF") fault("the printed report is no PDF");
}
#endif

void report(const std::vector<lumtor::record::Event>& events) {
  const lumtor::RecordedSession session(events);
  const lumtor::InstallationReport made =
      lumtor::makeReport(session.facts(), session.statistics(), session.end(), {}, session.logLines());
  for (const auto& row : made.terminals) {
    if (row.size() != made.columns.size()) fault("a terminal's row of the report has the wrong number of columns");
  }
  if (made.logLines.size() > lumtor::kReportLogLines) fault("the report keeps more log lines than it says");
#ifdef LUMTOR_FUZZ_PDF
  print(made);
#endif
}

}  // namespace

#ifdef LUMTOR_FUZZ_PDF
// Fonts and the PDF writer need Qt's GUI side, never a display.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static const std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
  return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  {
    std::ofstream out(recordPath(), std::ios::binary | std::ios::trunc);
    out << fileOf(data, size);
    if (!out.flush()) fault("cannot write " + recordPath());
  }
  std::string content;
  try {
    content = lumtor::linux_platform::readRecordFile(recordPath(), "nothing is replayed");
  } catch (const std::runtime_error& refused) {
    const std::string sentence = refused.what();
    if (!sentence.starts_with(recordPath() + " ") || sentence.find('\n') != std::string::npos) {
      fault("a refused file is told as \"" + sentence + "\"");
    }
    return 0;
  }
  const lumtor::record::Reading reading = lumtor::record::readRecord(content);
  if (reading.failedLine != 0) {
    const std::size_t lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    const std::string sentence = lumtor::record::refusalOf(recordPath(), reading, "nothing is replayed");
    if (reading.failedLine < 1 || static_cast<std::size_t>(reading.failedLine) > lines || reading.problem.empty() ||
        sentence.find('\n') != std::string::npos) {
      fault("a record that does not read is told as \"" + sentence + "\"");
    }
    return 0;
  }
  int line = 1;
  for (const auto& event : reading.events) {
    if (event.line <= line) fault("the events' lines do not follow the record's");
    line = event.line;
  }
  replayOwnCommands(reading.events);
  report(reading.events);
  return 0;
}
