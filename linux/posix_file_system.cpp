#include "linux/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace lumtor::linux_platform {

namespace {

std::optional<std::string> readWholeFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

// The file a path finally names, so that writing through a link changes the linked file.
std::filesystem::path followLinks(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  fs::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error)) || error) return current;
    fs::path target = fs::read_symlink(current, error);
    if (error) return current;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A new file is created in place: until it exists there is nothing to lose.
// errno as a reason; errors that leave errno unset still count as failures.
std::error_code lastError() { return {errno ? errno : EIO, std::generic_category()}; }

std::error_code createWith(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return lastError();
  std::error_code error;
  if (!writeAll(fd, bytes)) error = lastError();
  if (::close(fd) != 0 && !error) error = lastError();
  if (error) ::unlink(path.c_str());
  return error;
}

// The copy a rewrite writes beside the file: ".<name>." then mkstemp's six letters and digits.
constexpr std::size_t kCopySuffixLength = 6;

std::string copyPrefix(const std::filesystem::path& target) {
  return std::string(".").append(target.filename().string()).append(".");
}

bool isCopyName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kCopySuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// An existing file is replaced by a complete copy written beside it, so a failure half-way
// (a full disk, say) leaves the old file whole. The copy takes over the file's rights and owner.
// It is locked until it has taken the file's place, which tells a starting program that it is
// no leftover.
std::error_code replaceWith(const std::string& path, const struct stat& old, const std::string& bytes) {
  std::filesystem::path target(path);
  std::string pattern = (target.parent_path() / (copyPrefix(target) + std::string(kCopySuffixLength, 'X'))).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return lastError();
  std::error_code error;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, bytes) || ::fchmod(fd, old.st_mode & 07777) != 0) {
    error = lastError();
  }
  if (!error && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only possible for a privileged user; an ordinary one keeps its own ownership.
    [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
  if (!error && ::fsync(fd) != 0) error = lastError();
  if (!error && ::rename(pattern.c_str(), path.c_str()) != 0) error = lastError();
  if (error) ::unlink(pattern.c_str());
  if (::close(fd) != 0 && !error) error = lastError();
  return error;
}

}  // namespace

bool PosixFileSystem::isFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixFileSystem::entryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> PosixFileSystem::visibleSubfolders(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> found;  // (lower-case name, full path)
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    found.emplace_back(key, it->path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& entry : found) paths.push_back(entry.second);
  return paths;
}

void PosixFileSystem::writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) throw std::runtime_error("Unable to write to " + path);
}

std::optional<std::string> PosixFileSystem::readFile(const std::string& path) { return readWholeFile(path); }

std::error_code PosixFileSystem::rewriteFile(const std::string& path, const Rewrite& rewrite) {
  std::string target = followLinks(path).string();
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return lastError();
    std::optional<std::string> created = rewrite({});
    return created ? createWith(target, *created) : std::error_code();
  }
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  // A file without write rights stays as it is, although its folder would let it be replaced.
  if (::access(target.c_str(), W_OK) != 0) return lastError();
  std::optional<std::string> content = readWholeFile(target);
  if (!content) return lastError();
  std::optional<std::string> rewritten = rewrite(*content);
  return rewritten ? replaceWith(target, info, *rewritten) : std::error_code();
}

void PosixFileSystem::removeInterruptedCopies(const std::string& path) {
  std::filesystem::path target = followLinks(path);
  std::string folder = target.parent_path().empty() ? std::string(".") : target.parent_path().string();
  std::string prefix = copyPrefix(target);
  std::vector<std::string> copies;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (isCopyName(entry->d_name, prefix)) copies.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
  }
  for (const std::string& copy : copies) {
    int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // The lock is held by a rewrite still at work, in this program or another.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(copy.c_str());
    }
    ::close(fd);
  }
}

}  // namespace lumtor::linux_platform
