#pragma once
// A long run of test mode on virtual time against the switcher model, with faults on a schedule:
// bursts of line noise, terminals that leave and come back, a while of an echoing adapter, pulls
// and replugs of the adapter, and a switcher that restarts answering in ESC 2.0 (the technician
// then sets it back and starts test mode again). The session record goes to a folder of the disk,
// compressed, as the program writes it (in a temporary folder). What the run measures, and after each fault whether
// polling came back.
#include <cstdint>
#include <string>
#include <vector>

namespace lumtor::doubles {

struct SoakPlan {
  std::int64_t hours = 24;
  int noiseBursts = 24;
  int terminalLosses = 24;
  int echoSpells = 2;
  int pulls = 10;
  int esc20Restarts = 2;
};

struct SoakFault {
  std::string what;
  std::int64_t atMs = 0;
  bool pollingResumed = false;
};

struct SoakFigures {
  std::int64_t virtualMs = 0;
  long peakResidentKb = 0;
  int descriptorsAtStart = 0;
  int descriptorsAtEnd = 0;
  std::uint64_t recordBytes = 0;  // the record folder, on the disk
  int recordFiles = 0;
  std::uint64_t polls = 0;
  std::uint64_t answers = 0;
  int faultsTold = 0;  // log lines and boxes that told the technician of a fault
  std::vector<SoakFault> faults;
  std::vector<std::string> errorReports;
};

SoakFigures runSoak(const SoakPlan& plan);

// Open file descriptors of this process.
int openDescriptors();

}  // namespace lumtor::doubles
