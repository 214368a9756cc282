#include "core/settings/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace lumtor {

namespace ini {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

enum class Kind { Blank, Comment, Header, Entry };

struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;  // past the line end, when there is one
  bool terminated = false;
  Kind kind = Kind::Blank;
  std::string_view name;   // section of a header, key of an entry
  std::string_view value;  // of an entry, blanks removed
};

// Lines end at LF; a CR right before it belongs to the line end. The last line may have none.
std::vector<Line> parse(std::string_view content) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    Line line;
    line.begin = begin;
    std::size_t lf = content.find('\n', begin);
    line.terminated = lf != std::string_view::npos;
    line.end = line.terminated ? lf + 1 : content.size();
    std::string_view text = trimmed(content.substr(begin, (line.terminated ? lf : content.size()) - begin));
    if (text.empty()) {
      line.kind = Kind::Blank;
    } else if (text.front() == ';') {
      line.kind = Kind::Comment;
    } else if (text.front() == '[') {
      line.kind = Kind::Header;
      std::size_t close = text.find(']');
      line.name = trimmed(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else {
      line.kind = Kind::Entry;
      std::size_t equals = text.find('=');
      line.name = trimmed(text.substr(0, equals));
      if (equals != std::string_view::npos) line.value = trimmed(text.substr(equals + 1));
    }
    lines.push_back(line);
    begin = line.end;
  }
  return lines;
}

// Where the first section of that name sits among the lines.
struct SectionPlace {
  bool found = false;
  std::size_t header = 0;
  std::size_t key = 0;         // the key's entry line, when keyFound
  bool keyFound = false;
  std::size_t lastEntry = 0;   // the last entry line, when hasEntries
  bool hasEntries = false;
};

SectionPlace locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  SectionPlace place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Kind::Header) {
      if (place.found) break;
      if (sameName(line.name, section)) {
        place.found = true;
        place.header = i;
      }
    } else if (place.found && line.kind == Kind::Entry) {
      place.hasEntries = true;
      place.lastEntry = i;
      if (!place.keyFound && sameName(line.name, key)) {
        place.keyFound = true;
        place.key = i;
      }
    }
  }
  return place;
}

// What ends the line before something is added after it: nothing when it has a line end.
std::string_view closingOf(std::string_view content, const Line& line) {
  if (line.terminated) return {};
  return content.substr(line.begin, line.end - line.begin).ends_with('\r') ? "\n" : kLineEnd;
}

}  // namespace

std::optional<Bytes> findValue(std::string_view content, std::string_view section, std::string_view key) {
  std::vector<Line> lines = parse(content);
  SectionPlace place = locate(lines, section, key);
  if (!place.keyFound) return std::nullopt;
  std::string_view value = lines[place.key].value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return Bytes(value);
}

Bytes withValue(std::string_view content, std::string_view section, std::string_view key, std::string_view value) {
  std::vector<Line> lines = parse(content);
  SectionPlace place = locate(lines, section, key);
  Bytes result;
  result.reserve(content.size() + section.size() + key.size() + value.size() + 8);
  auto appendEntry = [&](std::string_view name) {
    result.append(name).append("=").append(value).append(kLineEnd);
  };

  if (place.keyFound) {
    // The entry keeps the key as the file spells it; only this line changes.
    const Line& line = lines[place.key];
    result.append(content.substr(0, line.begin));
    appendEntry(line.name);
    result.append(content.substr(line.end));
  } else if (place.found) {
    const Line& after = lines[place.hasEntries ? place.lastEntry : place.header];
    result.append(content.substr(0, after.end));
    result.append(closingOf(content, after));
    appendEntry(key);
    result.append(content.substr(after.end));
  } else {
    result.append(content);
    if (!lines.empty()) result.append(closingOf(content, lines.back()));
    result.append("[").append(section).append("]").append(kLineEnd);
    appendEntry(key);
  }
  return result;
}

}  // namespace ini

namespace {

[[noreturn]] void unableToWrite(const std::string& fileName) {
  throw std::runtime_error("Unable to write to " + fileName);
}

std::optional<Bytes> readWholeFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

bool writeAll(int fd, const Bytes& bytes) {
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
bool createWith(const std::string& path, const Bytes& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// An existing file is replaced by a complete copy written beside it, so a failure half-way
// (a full disk, say) leaves the old file whole. The copy takes over the file's rights and owner.
bool replaceWith(const std::string& path, const struct stat& old, const Bytes& bytes) {
  std::filesystem::path target(path);
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes) && ::fchmod(fd, old.st_mode & 07777) == 0;
  if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only possible for a privileged user; an ordinary one keeps its own ownership.
    [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(pattern.c_str());
  return ok;
}

}  // namespace

Bytes IniFile::readString(std::string_view section, std::string_view key, const Bytes& defaultValue) const {
  std::optional<Bytes> content = readWholeFile(fileName_);
  std::optional<Bytes> value = content ? ini::findValue(*content, section, key) : std::nullopt;
  Bytes result = value ? std::move(*value) : defaultValue;
  if (result.size() > ini::kMaxValueLength) result.resize(ini::kMaxValueLength);
  return result;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  Bytes text = readString(section, key, {});
  long long number = 0;
  if (!parseInteger(text, number)) return defaultValue;
  return number != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  std::string path = followLinks(fileName_).string();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT || !createWith(path, ini::withValue({}, section, key, value))) unableToWrite(fileName_);
    return;
  }
  // A file without write rights stays as it is, although its folder would let it be replaced.
  if (!S_ISREG(info.st_mode) || ::access(path.c_str(), W_OK) != 0) unableToWrite(fileName_);
  std::optional<Bytes> content = readWholeFile(path);
  if (!content || !replaceWith(path, info, ini::withValue(*content, section, key, value))) {
    unableToWrite(fileName_);
  }
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace lumtor
