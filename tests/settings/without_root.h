#pragma once
// File rights mean nothing to root, and the tests may run as root. This runs a scenario as the
// unprivileged user "nobody" inside a death-test child, writes the scenario's outcome to stderr
// for EXPECT_EXIT to match, and exits 0 (2 when the rights could not be dropped).
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumtor::doubles {

// Error reports as one line for a death test's pattern: each report's lines joined by "/", each
// report ended by ";".
inline std::string reportsInOneLine(const std::vector<std::string>& reports) {
  std::string line;
  for (const std::string& report : reports) {
    for (char c : report) line += c == '\n' ? '/' : c;
    line += ';';
  }
  return line;
}

template <class Scenario>
[[noreturn]] void exitWithoutRootRights(Scenario scenario) {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    std::fprintf(stderr, "could not drop root rights\n");
    std::_Exit(2);
  }
  std::string outcome = scenario();
  std::fprintf(stderr, "%s |end\n", outcome.c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace lumtor::doubles
