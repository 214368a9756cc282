/*
 * Reads, lists and writes files through the wide-character Windows calls, with paths turned from
 * UTF-8 by widened. rewriteFile is the centre: it hands the present content to its callback, then
 * creates a missing file in place or swaps a complete copy in for an existing one. That copy's
 * name is built by copyPrefix and copySuffix, and removeInterruptedCopies finds leftovers by the
 * same pattern, so the three must change together. Failures there come back as errno-like reasons
 * taken from GetLastError, which has to be read before another Windows call overwrites it;
 * writeFile throws instead.
 */
#include "windows/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include "windows/wide_text.h"

namespace lumtor::windows_platform {

namespace {

DWORD attributesOf(const std::string& path) { return ::GetFileAttributesW(widened(path).c_str()); }

bool isRegularFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::error_code lastReason() { return reasonOfWindowsError(::GetLastError()); }

// Owns a file handle and closes it once. A CreateFileW failure is INVALID_HANDLE_VALUE, not null,
// so valid() tests for that.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool close() {
    if (!valid()) return true;
    bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

std::optional<std::string> readWholeFile(const std::string& path) {
  if (!isRegularFile(attributesOf(path))) return std::nullopt;
  // All three kinds of sharing are granted, so reading does not stop another program from writing,
  // renaming or deleting the file.
  Handle file(::CreateFileW(widened(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  std::string content;
  char chunk[65536];
  DWORD got = 0;
  while (true) {
    if (!::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
    // Success with 0 bytes is the end of the file; an empty file thus gives an empty string, not
    // nullopt.
    if (got == 0) return content;
    content.append(chunk, got);
  }
}

bool writeAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // WriteFile counts in 32 bits, so the bytes go in parts of at most 1 MiB: 2,500,000 bytes go
    // as 1,048,576, 1,048,576 and 402,848.
    DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    if (!::WriteFile(file, bytes.data() + done, part, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// A new file is created in place: until it exists there is nothing to lose.
std::error_code createWith(const std::string& path, const std::string& bytes) {
  std::wstring wide = widened(path);
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return lastReason();
  std::error_code error;
  if (!writeAll(file.get(), bytes)) error = lastReason();
  // close() stands first so that it runs even after a failed write: the file was opened without
  // sharing and could not be deleted while open. The first error is the one kept.
  if (!file.close() && !error) error = lastReason();
  if (error) ::DeleteFileW(wide.c_str());
  return error;
}

// The copy a rewrite writes beside the file: ".<name>." and six letters and digits.
constexpr std::size_t kCopySuffixLength = 6;

// The callers put a "/" back, so "/a.ini" gives "" and leads to the root again, while a bare name
// gives ".".
std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string copyPrefix(const std::string& path) {
  std::string prefix(1, '.');
  prefix.append(nameOf(path));
  prefix.push_back('.');
  return prefix;
}

bool isCopyName(const std::string& name, const std::string& prefix) {
  // The size test comes first and guards the iterator arithmetic below. For "a.ini" the prefix
  // ".a.ini." has 7 characters, so a copy's name has 13.
  if (name.size() != prefix.size() + kCopySuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string copySuffix(unsigned value) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  // Base 36, lowest digit first: 37 gives "bbaaaa".
  for (std::size_t i = 0; i < kCopySuffixLength; ++i, value /= 36) suffix += kLetters[value % 36];
  return suffix;
}

// An existing file is replaced by a complete copy written beside it, so a failure half-way (a
// full disk, say) leaves the old file whole. The copy is opened without sharing until it has
// taken the file's place, which tells a starting program that it is no leftover.
std::error_code replaceWith(const std::string& path, const std::string& bytes) {
  const std::string base = folderOf(path) + "/" + copyPrefix(path);
  // The process id makes it unlikely that two programs rewriting in the same tick start at the
  // same name.
  unsigned seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string copy = base + copySuffix(seed + static_cast<unsigned>(attempt) * 7919u);
    std::wstring wideCopy = widened(copy);
    Handle file(::CreateFileW(wideCopy.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      // Only a taken name is worth another try; other failures end the rewrite with their reason.
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return lastReason();
    }
    std::error_code error;
    // Flushed before the swap, so that the new content has been handed to the disk before it takes
    // the old file's name.
    if (!writeAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) error = lastReason();
    // The copy must be closed here, as its lack of sharing would also block the swap below.
    if (!file.close() && !error) error = lastReason();
    // ReplaceFile keeps the file's rights and attributes on the copy that takes its place.
    if (!error && !::ReplaceFileW(widened(path).c_str(), wideCopy.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                  nullptr, nullptr) &&
        !::MoveFileExW(wideCopy.c_str(), widened(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = lastReason();
    }
    if (error) ::DeleteFileW(wideCopy.c_str());
    return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

}  // namespace

// make_error_code gives the generic category, whose values are errno numbers: a file held open by
// another program (ERROR_SHARING_VIOLATION) becomes permission_denied, that is EACCES.
std::error_code reasonOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_DIRECTORY: return std::make_error_code(std::errc::not_a_directory);
    default: return std::make_error_code(std::errc::io_error);
  }
}

bool Win32FileSystem::isFile(const std::string& path) { return isRegularFile(attributesOf(path)); }

bool Win32FileSystem::entryExists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> Win32FileSystem::visibleSubfolders(const std::string& folder) {
  // The lower-case name leads the pair, so sorting ignores the case of ASCII letters: "alpha"
  // comes before "Beta".
  std::vector<std::pair<std::string, std::string>> found;  // (lower-case name, full path)
  std::string base = folder;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW(widened(base + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    std::string name = narrowed(entry.cFileName);
    const DWORD hiding = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (name == "." || name == ".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (entry.dwFileAttributes & hiding) != 0) {
      // In a do-while loop continue still runs the condition, so the search moves on.
      continue;
    }
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    found.emplace_back(key, base + name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& entry : found) paths.push_back(entry.second);
  return paths;
}

// Writes in place and empties an existing file first; rewriteFile is the one that keeps the old
// content through a failure.
void Win32FileSystem::writeFile(const std::string& path, const std::string& contents) {
  Handle file(::CreateFileW(widened(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !writeAll(file.get(), contents) || !file.close()) {
    throw std::runtime_error("Unable to write to " + path);
  }
}

std::optional<std::string> Win32FileSystem::readFile(const std::string& path) { return readWholeFile(path); }

std::error_code Win32FileSystem::rewriteFile(const std::string& path, const Rewrite& rewrite) {
  DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    // Only a missing file is created. A missing folder gives ERROR_PATH_NOT_FOUND and is reported
    // before the callback is called.
    if (error != ERROR_FILE_NOT_FOUND) return reasonOfWindowsError(error);
    std::optional<std::string> created = rewrite({});
    // A callback that returns nothing leaves the disk untouched, which counts as success.
    return created ? createWith(path, *created) : std::error_code();
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::make_error_code(std::errc::is_a_directory);
  // A read-only file stays as it is, although its folder would let it be replaced.
  if (attributes & FILE_ATTRIBUTE_READONLY) return std::make_error_code(std::errc::permission_denied);
  std::optional<std::string> content = readWholeFile(path);
  if (!content) return lastReason();
  std::optional<std::string> rewritten = rewrite(*content);
  return rewritten ? replaceWith(path, *rewritten) : std::error_code();
}

void Win32FileSystem::removeInterruptedCopies(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string prefix = copyPrefix(path);
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileW(widened(folder + "/" + prefix + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> copies;
  do {
    std::string name = narrowed(entry.cFileName);
    // The search pattern also lets longer names through; isCopyName keeps those with exactly six
    // letters or digits after the prefix.
    if (isCopyName(name, prefix) && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      copies.push_back(folder + "/" + name);
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  // A copy that a rewrite still holds open refuses to go (a sharing violation): it stays.
  for (const std::string& copy : copies) ::DeleteFileW(widened(copy).c_str());
}

}  // namespace lumtor::windows_platform
