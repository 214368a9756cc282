/*
 * Replaces the file at path_ with a 32-byte image. It checks the folder and any existing file,
 * writes a temporary file under prefix_, then renames it into place, so a failed write leaves the
 * old content intact. Failures are thrown as ComDbWriteError with the errno value.
 */
#include "linux/com_db_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumtor::linux_platform {

namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    // A zero-byte write sets no errno, so the caller would otherwise report a stale one.
    if (done == 0) errno = EIO;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

void ComDbFile::write(const std::array<std::uint8_t, 32>& image) {
  auto fail = [this](int error) { throw ComDbWriteError(prefix_, error); };
  struct stat folder {};
  if (::stat(prefix_.c_str(), &folder) != 0) fail(errno);
  if (!S_ISDIR(folder.st_mode)) fail(ENOTDIR);

  mode_t mode = 0644;
  struct stat old {};
  if (::lstat(path_.c_str(), &old) == 0) {
    if (S_ISLNK(old.st_mode) && ::stat(path_.c_str(), &old) != 0) fail(errno);
    if (S_ISDIR(old.st_mode)) fail(EISDIR);
    if (!S_ISREG(old.st_mode)) fail(EINVAL);
    // No write right for anyone marks the database as locked, also for root, who would pass
    // the access check.
    if ((old.st_mode & 0222) == 0) fail(EPERM);
    // The rename needs write access only to the folder, so the file's own permission must be
    // checked here.
    if (::access(path_.c_str(), W_OK) != 0) fail(errno);
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    fail(errno);
  }

  std::string temp = prefix_ + "/.ComDB.XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail(errno);
  int error = 0;
  // The data is synced before the rename, so the final name never points at unwritten content.
  if (::fchmod(fd, mode) != 0 || !writeAll(fd, image.data(), image.size()) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    fail(error);
  }
}

}  // namespace lumtor::linux_platform
