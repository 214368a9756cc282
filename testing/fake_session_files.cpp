/*
 * Keeps session records in a map from file name to contents, size and time of last change. begin()
 * makes a file current, append() grows it and end() leaves none current. A full disk does not
 * throw: it leaves a message that takeFailure() hands over once.
 */
#include "testing/fake_session_files.h"

#include <chrono>

namespace lumtor::doubles {

CalendarTime calendarAt(std::int64_t epochMs) {
  using namespace std::chrono;
  sys_time<milliseconds> at{milliseconds(epochMs)};
  // Rounds down, not towards zero, so the time of day is never negative: -1 ms is 23:59:59.999 on
  // 1969-12-31.
  sys_days day = floor<days>(at);
  year_month_day date{day};
  hh_mm_ss<milliseconds> time{at - day};
  CalendarTime t;
  t.epochMs = epochMs;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(time.hours().count());
  t.minute = static_cast<int>(time.minutes().count());
  t.second = static_cast<int>(time.seconds().count());
  t.millisecond = static_cast<int>(time.subseconds().count());
  return t;
}

std::vector<StoredRecord> FakeSessionFiles::list() {
  std::vector<StoredRecord> found;
  for (const auto& [name, file] : files) found.push_back({name, file.bytes, file.modifiedMs});
  return found;
}

void FakeSessionFiles::begin(const std::string& name) {
  // Noted before the disk check, so begun also lists records that could not be started.
  begun.push_back(name);
  if (diskFull) {
    failure_ = folderPath + "/" + name + ": No space left on device";
    return;
  }
  current = name;
  // A file of the same name is replaced by an empty one.
  files[name] = {{}, 0, now().epochMs};
}

void FakeSessionFiles::append(std::string text) {
  ++appends;
  if (current.empty()) return;
  if (diskFull) {
    // An append keeps a failure not yet taken, so the first message survives repeated appends.
    if (failure_.empty()) failure_ = folderPath + "/" + current + ": No space left on device";
    return;
  }
  File& file = files[current];
  file.content += text;
  file.bytes += text.size();
  file.modifiedMs = now().epochMs;
}

void FakeSessionFiles::end() { current.clear(); }

void FakeSessionFiles::remove(const std::string& name) {
  removed.push_back(name);
  files.erase(name);
}

std::uint64_t FakeSessionFiles::currentBytes() {
  auto file = files.find(current);
  return file == files.end() ? 0 : file->second.bytes;
}

std::string FakeSessionFiles::takeFailure() {
  std::string failure;
  failure.swap(failure_);
  return failure;
}

void FakeSessionFiles::addStored(const std::string& name, std::uint64_t bytes, std::int64_t ageMs) {
  // Only the size is set and the content stays empty. An age of kDayMs gives 2026-12-13 10:00.
  files[name] = {{}, bytes, kStartEpochMs - ageMs};
}

}  // namespace lumtor::doubles
