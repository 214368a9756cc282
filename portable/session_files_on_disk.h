#pragma once
// Session records in a folder of the disk, written by a thread of their own: the calls queue the
// work and return at once, and a failure of it waits in takeFailure. Standard C++ and zlib: the
// same on Linux and on Windows.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/platform/session_files.h"
#include "portable/gzip_text.h"

namespace lumtor::portable {

class SessionFilesOnDisk : public SessionFiles {
 public:
  // More than this waiting for the disk means the disk does not keep up: the rest is dropped.
  static constexpr std::size_t kMaxWaitingBytes = 16 * 1024 * 1024;

  explicit SessionFilesOnDisk(std::string folder);
  SessionFilesOnDisk(const SessionFilesOnDisk&) = delete;
  SessionFilesOnDisk& operator=(const SessionFilesOnDisk&) = delete;
  // Finishes the queued work first.
  ~SessionFilesOnDisk() override;

  std::string folder() override { return folder_; }
  CalendarTime now() override;
  std::vector<StoredRecord> list() override;
  void begin(const std::string& name) override;
  void append(std::string text) override;
  void end() override;
  void remove(const std::string& name) override;
  std::uint64_t currentBytes() override { return currentBytes_; }
  std::string takeFailure() override;

  // Returns once every queued piece of work is done.
  void finish();

 private:
  enum class Kind { Begin, Append, End, Remove };
  struct Work {
    Kind kind;
    std::string text;  // the file's name, or the bytes to append
  };
  void queue(Kind kind, std::string text);
  void run();
  void perform(const Work& work);
  void failed(const std::string& what);
  void write(const std::string& bytes);

  const std::string folder_;
  // The local time of the last second now() was asked for (the program's thread only).
  std::time_t localSecond_ = -1;
  std::tm local_{};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Work> queue_;
  std::size_t waitingBytes_ = 0;
  bool working_ = false;
  bool stopping_ = false;
  std::string failure_;
  // The worker's own.
  std::FILE* file_ = nullptr;
  std::string path_;
  std::unique_ptr<GzipWriter> compressor_;
  std::atomic<std::uint64_t> currentBytes_ = 0;
  std::thread worker_;
};

}  // namespace lumtor::portable
