/*
 * Does the file work on one worker thread that takes pieces from a queue in the order they came.
 * The calls that change files go through queue(), which wakes run(); run() hands each piece to
 * perform() with the mutex released, so a slow disk does not hold up the callers. The mutex guards
 * the queue, its byte count, the flags and the failure text, while the descriptor, path and
 * compressor belong to the worker. A record is a begin, its appends and an end; text that arrives
 * with no file open is dropped.
 */
#include "linux/session_files_on_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace lumtor::linux_platform {

namespace fs = std::filesystem;

namespace {
std::string reason(int error) { return std::generic_category().message(error); }
}  // namespace

std::string sessionRecordFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty value is passed over and HOME is tried.
  if (state && *state == '/') return std::string(state) + "/Lumtor";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/state/Lumtor";
  return {};
}

// worker_ is declared last, so the members run() uses are initialised before the thread starts.
SessionFilesOnDisk::SessionFilesOnDisk(std::string folder) : folder_(std::move(folder)), worker_([this] { run(); }) {}

SessionFilesOnDisk::~SessionFilesOnDisk() {
  {
    // Without the mutex the worker could miss the flag between testing its condition and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
  if (fd_ >= 0) ::close(fd_);
}

CalendarTime SessionFilesOnDisk::now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // A busy line stamps thousands of record lines a second: the date and hour are worked out once
  // a second.
  if (ts.tv_sec != localSecond_) {
    ::localtime_r(&ts.tv_sec, &local_);
    localSecond_ = ts.tv_sec;
  }
  CalendarTime t;
  t.epochMs = static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  // tm counts years from 1900 and months from 0.
  t.year = local_.tm_year + 1900;
  t.month = local_.tm_mon + 1;
  t.day = local_.tm_mday;
  t.hour = local_.tm_hour;
  t.minute = local_.tm_min;
  t.second = local_.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

std::vector<StoredRecord> SessionFilesOnDisk::list() {
  std::vector<StoredRecord> found;
  std::error_code error;
  // A folder that cannot be opened gives an empty list; an error midway keeps what was found
  // before it.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    struct stat info {};
    // lstat does not follow links, so a link is left out even when it leads to a regular file.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found.push_back({it->path().filename().string(), static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000});
  }
  return found;
}

void SessionFilesOnDisk::begin(const std::string& name) { queue(Kind::Begin, name); }
void SessionFilesOnDisk::append(std::string text) { queue(Kind::Append, std::move(text)); }
void SessionFilesOnDisk::end() { queue(Kind::End, {}); }
void SessionFilesOnDisk::remove(const std::string& name) { queue(Kind::Remove, name); }

std::string SessionFilesOnDisk::takeFailure() {
  std::lock_guard lock(mutex_);
  std::string failure;
  // The swap empties failure_, which lets the next failure be stored.
  failure.swap(failure_);
  return failure;
}

void SessionFilesOnDisk::finish() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the last piece leaves it before it is performed, and working_
  // covers that gap.
  done_.wait(lock, [this] { return queue_.empty() && !working_; });
}

void SessionFilesOnDisk::queue(Kind kind, std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (kind == Kind::Append) {
      // Text that would pass the limit is dropped whole; the other kinds are queued regardless.
      if (waitingBytes_ + text.size() > kMaxWaitingBytes) {
        if (failure_.empty()) failure_ = "o disco não acompanha a linha";
        return;
      }
      waitingBytes_ += text.size();
      // Batches that meet in the queue go to the disk as one write.
      if (!queue_.empty() && queue_.back().kind == Kind::Append) {
        // Joining only the last piece keeps the order: an append behind an end starts a new piece.
        // That last piece already had its own wake-up.
        queue_.back().text += text;
        return;
      }
    }
    queue_.push_back({kind, std::move(text)});
  }
  wake_.notify_one();
}

void SessionFilesOnDisk::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with everything done
    Work work = std::move(queue_.front());
    queue_.pop_front();
    if (work.kind == Kind::Append) waitingBytes_ -= work.text.size();
    working_ = true;
    lock.unlock();
    perform(work);
    lock.lock();
    working_ = false;
    if (queue_.empty()) done_.notify_all();
  }
}

void SessionFilesOnDisk::perform(const Work& work) {
  switch (work.kind) {
    case Kind::Begin: {
      if (fd_ >= 0) ::close(fd_);
      compressor_.reset();
      currentBytes_ = 0;
      path_ = folder_ + "/" + work.text;
      std::error_code error;
      fs::create_directories(folder_, error);
      if (error) {
        fd_ = -1;
        failed(folder_ + ": " + error.message());
        return;
      }
      // An existing file is added to, not emptied, yet currentBytes_ starts from 0 and counts only
      // what is written since this begin.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (fd_ < 0) failed(path_ + ": " + reason(errno));
      if (fd_ >= 0 && work.text.ends_with(".gz")) compressor_ = std::make_unique<GzipWriter>();
      return;
    }
    case Kind::Append:
      if (fd_ >= 0) write(compressor_ ? compressor_->add(work.text) : work.text);
      return;
    case Kind::End:
      // What finish() returns must be written while the descriptor is still open.
      if (fd_ >= 0 && compressor_) write(compressor_->finish());
      compressor_.reset();
      if (fd_ >= 0 && ::close(fd_) != 0) failed(path_ + ": " + reason(errno));
      fd_ = -1;
      return;
    case Kind::Remove: {
      std::string path = folder_ + "/" + work.text;
      // A file that is already gone counts as removed.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) failed(path + ": " + reason(errno));
      return;
    }
  }
}

void SessionFilesOnDisk::write(const std::string& bytes) {
  // After a failure the rest of this file is dropped: it was reported once.
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    // The system may take only part: if 60 of 100 bytes go out, the next call starts at 60 with 40
    // left.
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // For a .gz record this counts packed bytes.
      currentBytes_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A return of 0 sets no errno, so it is reported as a full disk.
      failed(path_ + ": " + reason(n < 0 ? errno : ENOSPC));
      ::close(fd_);
      fd_ = -1;
    }
  }
}

void SessionFilesOnDisk::failed(const std::string& what) {
  std::lock_guard lock(mutex_);
  // The first failure stays until takeFailure() collects it.
  if (failure_.empty()) failure_ = what;
}

}  // namespace lumtor::linux_platform
