#pragma once
// Session records kept in memory on the virtual clock: the calendar is UTC, starting at
// 2026-12-14 10:00:00.000 at virtual time 0, and queued work is done at once.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/platform/event_loop.h"
#include "core/platform/session_files.h"

namespace lumtor::doubles {

// The UTC calendar time of milliseconds since the epoch.
CalendarTime calendarAt(std::int64_t epochMs);

class FakeSessionFiles : public SessionFiles {
 public:
  static constexpr std::int64_t kStartEpochMs = 1797242400000;  // 2026-12-14T10:00:00.000Z
  static constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

  explicit FakeSessionFiles(EventLoop& loop) : loop_(loop) {}

  std::string folder() override { return folderPath; }
  CalendarTime now() override { return calendarAt(kStartEpochMs + loop_.nowMs()); }
  std::vector<StoredRecord> list() override;
  void begin(const std::string& name) override;
  void append(std::string text) override;
  void end() override;
  void remove(const std::string& name) override;
  // Kept as plain text: what the file holds is its text's length.
  std::uint64_t currentBytes() override;
  std::string takeFailure() override;

  // A file that was there before, `bytes` long, last written `ageMs` before virtual time 0.
  void addStored(const std::string& name, std::uint64_t bytes, std::int64_t ageMs);

  struct File {
    std::string content;
    std::uint64_t bytes = 0;
    std::int64_t modifiedMs = 0;
  };
  std::string folderPath = "/state/Lumtor";
  std::map<std::string, File> files;
  std::string current;          // the file being written, "" between records
  std::vector<std::string> removed;
  std::vector<std::string> begun;
  int appends = 0;
  // From now on every begin or append fails as on a full disk.
  bool diskFull = false;

 private:
  EventLoop& loop_;
  std::string failure_;
};

}  // namespace lumtor::doubles
