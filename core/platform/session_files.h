#pragma once
// Where session records go: the record folder, the calendar clock, and writing that happens off the
// user-interface thread. begin, append, end and remove only queue their work; a failure of queued
// work is handed back by takeFailure. A file whose name ends in ".gz" is written compressed.
#include <cstdint>
#include <string>
#include <vector>

namespace lumtor {

struct CalendarTime {
  std::int64_t epochMs = 0;  // milliseconds since 1970-01-01 UTC, for ages
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;  // local time
};

struct StoredRecord {
  std::string name;
  std::uint64_t bytes = 0;
  std::int64_t modifiedMs = 0;  // since the epoch
};

class SessionFiles {
 public:
  virtual ~SessionFiles() = default;
  virtual std::string folder() = 0;
  virtual CalendarTime now() = 0;
  // The files of the folder as they are now (none when there is no folder yet).
  virtual std::vector<StoredRecord> list() = 0;
  // Starts a new file `name` in the folder, creating the folder when missing; appends go there.
  virtual void begin(const std::string& name) = 0;
  virtual void append(std::string text) = 0;
  virtual void end() = 0;
  virtual void remove(const std::string& name) = 0;
  // What the file being written holds on the disk, as far as the queued work has gone.
  virtual std::uint64_t currentBytes() = 0;
  // The first failure of queued work since the last call, "" when there was none.
  virtual std::string takeFailure() = 0;
};

}  // namespace lumtor
