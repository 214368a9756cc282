#include "linux/com_db_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace lumtor::linux_platform {

namespace {

[[noreturn]] void fail() { throw std::runtime_error("Failed to set data for 'ComDB'"); }

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

void ComDbFile::write(const std::array<std::uint8_t, 32>& image) {
  struct stat folder {};
  if (::stat(prefix_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) fail();

  mode_t mode = 0644;
  struct stat old {};
  if (::lstat(path_.c_str(), &old) == 0) {
    if (S_ISLNK(old.st_mode) && ::stat(path_.c_str(), &old) != 0) fail();
    if (!S_ISREG(old.st_mode)) fail();
    // No write right for anyone marks the database as locked, also for root, who would pass
    // the access check.
    if ((old.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0) fail();
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    fail();
  }

  std::string temp = prefix_ + "/.ComDB.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail();
  bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    fail();
  }
}

}  // namespace lumtor::linux_platform
