/*
 * Keeps session record files on disk through a worker thread, so that callers queue their begin,
 * append, end and remove without waiting for the disk. The worker performs them in the order they
 * were queued. The mutex guards the queue and its counters, the flags and the failure text; the
 * open file and its compressor are used by the worker alone until the destructor has joined it.
 * Errors on the worker don't reach the caller as exceptions: the first one is held until
 * takeFailure collects it.
 */
#include "portable/session_files_on_disk.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "portable/local_clock.h"

namespace lumtor::portable {

namespace fs = std::filesystem;

namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// Appending, binary; on Linux the file is not handed to the programs this one starts (Windows
// hands a child only what it is told to).
#ifdef _WIN32
constexpr const char* kAppend = "ab";
#else
constexpr const char* kAppend = "abe";
#endif

// The file clock's epoch differs between systems, so the time goes through the system clock to
// count from 1970.
std::int64_t epochMs(fs::file_time_type time) {
  using namespace std::chrono;
  return duration_cast<milliseconds>(file_clock::to_sys(time).time_since_epoch()).count();
}

}  // namespace

// The thread starts within the initialiser list, so the members run() uses must be declared before
// worker_.
SessionFilesOnDisk::SessionFilesOnDisk(std::string folder) : folder_(std::move(folder)), worker_([this] { run(); }) {}

SessionFilesOnDisk::~SessionFilesOnDisk() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or the worker could test its condition, miss the change and sleep
    // through the wake-up.
    stopping_ = true;
  }
  wake_.notify_one();
  // The worker returns only once the queue is empty, so work queued before destruction is still
  // performed. A file that got no End is closed after that.
  worker_.join();
  if (file_) std::fclose(file_);
}

CalendarTime SessionFilesOnDisk::now() {
  using namespace std::chrono;
  const std::int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::time_t second = static_cast<std::time_t>(ms / 1000);
  // A busy line stamps thousands of record lines a second: the date and hour are worked out once
  // a second.
  if (second != localSecond_) {
    local_ = localTime(second);
    localSecond_ = second;
  }
  return calendarTime(ms, local_);
}

std::vector<StoredRecord> SessionFilesOnDisk::list() {
  std::vector<StoredRecord> found;
  std::error_code error;
  // A folder that is missing or can't be opened gives an empty list; an error midway ends the list
  // with what was found so far.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;
    // The link itself is examined, not its target, so symbolic links are left out.
    if (!fs::is_regular_file(fs::symlink_status(it->path(), entryError))) continue;
    const std::uintmax_t size = fs::file_size(it->path(), entryError);
    const fs::file_time_type modified = fs::last_write_time(it->path(), entryError);
    if (entryError) continue;  // gone meanwhile
    found.push_back({it->path().filename().string(), static_cast<std::uint64_t>(size), epochMs(modified)});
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
  // The swap empties the stored text, which makes room for the next failure.
  failure.swap(failure_);
  return failure;
}

void SessionFilesOnDisk::finish() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the worker takes an item out before performing it, so the last
  // write may still be running.
  done_.wait(lock, [this] { return queue_.empty() && !working_; });
}

void SessionFilesOnDisk::queue(Kind kind, std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (kind == Kind::Append) {
      // Counts only text still queued, not the piece being written. A text that would pass the
      // limit is dropped whole.
      if (waitingBytes_ + text.size() > kMaxWaitingBytes) {
        if (failure_.empty()) failure_ = "o disco não acompanha a linha";
        return;
      }
      waitingBytes_ += text.size();
      // Batches that meet in the queue go to the disk as one write.
      if (!queue_.empty() && queue_.back().kind == Kind::Append) {
        queue_.back().text += text;
        // No wake-up is needed, since the item joined here already keeps the worker's condition
        // true. Only the last item is joined, so text never crosses a Begin or End.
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
    // Released during the disk work, so that callers can queue meanwhile and failed() can take the
    // same mutex.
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
      // A Begin without an End before it closes the earlier file here.
      if (file_) std::fclose(file_);
      file_ = nullptr;
      compressor_.reset();
      currentBytes_ = 0;
      path_ = folder_ + "/" + work.text;
      std::error_code error;
      fs::create_directories(folder_, error);
      if (error) {
        failed(folder_ + ": " + error.message());
        return;
      }
      // Cleared so that an older error is not reported as this one's reason.
      errno = 0;
      file_ = std::fopen(path_.c_str(), kAppend);
      if (!file_) failed(path_ + ": " + reason(errno ? errno : EIO));
      if (file_ && work.text.ends_with(".gz")) compressor_ = std::make_unique<GzipWriter>();
      return;
    }
    case Kind::Append:
      if (file_) write(compressor_ ? compressor_->add(work.text) : work.text);
      return;
    case Kind::End:
      // The compressor's last bytes must go out before the close. This write can itself fail and
      // clear file_, hence the second test below.
      if (file_ && compressor_) write(compressor_->finish());
      compressor_.reset();
      if (file_ && std::fclose(file_) != 0) failed(path_ + ": " + reason(errno));
      file_ = nullptr;
      return;
    case Kind::Remove: {
      std::string path = folder_ + "/" + work.text;
      std::error_code error;
      fs::remove(path, error);
      // A file that is already gone counts as removed.
      if (error && error != std::errc::no_such_file_or_directory) failed(path + ": " + error.message());
      return;
    }
  }
}

void SessionFilesOnDisk::write(const std::string& bytes) {
  // Each piece goes to the disk at once, so that a killed program leaves what it had. After a
  // failure the rest of this file is dropped: it was reported once.
  if (!file_) return;
  errno = 0;
  const std::size_t done = std::fwrite(bytes.data(), 1, bytes.size(), file_);
  // fwrite may only fill the stream's buffer, so a full disk can first show at the flush. Empty
  // output from the compressor passes as a success.
  if (done == bytes.size() && std::fflush(file_) == 0) {
    currentBytes_ += done;
    return;
  }
  // Reported before the close, which could change errno.
  failed(path_ + ": " + reason(errno ? errno : ENOSPC));
  std::fclose(file_);
  file_ = nullptr;
}

void SessionFilesOnDisk::failed(const std::string& what) {
  std::lock_guard lock(mutex_);
  if (failure_.empty()) failure_ = what;
}

}  // namespace lumtor::portable
