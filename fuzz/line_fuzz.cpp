// libFuzzer target of the serial line: the whole program on virtual time, played through a
// script of bytes from the switcher's side, pauses and the technician's actions, with the rules of
// fuzz/line/line_session.h checked after every step. A broken rule aborts with its sentence.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/line/line_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = lumtor::fuzzing::playScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "line_fuzz: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
