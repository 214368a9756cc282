// Writes the first inputs of the line and record fuzzers, made by the program itself so that they
// follow its changes:  write_seeds LINE_FOLDER RECORD_FOLDER
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "fuzz/line/seed_scripts.h"
#include "linux/gzip_text.h"

namespace {

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_seeds LINE_FOLDER RECORD_FOLDER\n");
    return 2;
  }
  try {
    const std::filesystem::path lines(argv[1]), records(argv[2]);
    std::filesystem::create_directories(lines);
    std::filesystem::create_directories(records);
    for (const auto& seed : lumtor::fuzzing::seedScripts()) write(lines / seed.name, seed.script);
    const std::string record = lumtor::fuzzing::recordedSession();
    lumtor::linux_platform::GzipWriter packed;
    // The record fuzzer's first byte says whether it packs the rest (odd) or takes it as it is.
    write(records / "session.log", '\0' + record);
    write(records / "session_packed_by_the_fuzzer", '\1' + record);
    write(records / "session.log.gz", '\0' + packed.add(record) + packed.finish());
    write(records / "cut_short.log", '\0' + record.substr(0, record.size() / 2));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
