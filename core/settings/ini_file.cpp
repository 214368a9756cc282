#include "core/settings/ini_file.h"

#include <stdexcept>
#include <vector>

#include "core/platform/advised_error.h"
#include "core/settings/ini_encoding.h"
#include "core/settings/ini_write_advice.h"

namespace lumtor {

namespace ini {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kLineEnd = "\r\n";

// The line end of the file's first line: what the writer ends its own lines with, so that a file
// keeps one kind. A file without any takes CR LF.
std::string_view lineEndOf(std::string_view content) {
  std::size_t lf = content.find('\n');
  if (lf != std::string_view::npos) return lf > 0 && content[lf - 1] == '\r' ? kLineEnd : "\n";
  return content.find('\r') != std::string_view::npos ? "\r" : kLineEnd;
}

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

// Lines end at LF; a CR right before it belongs to the line end. In a file without any LF
// (old Mac editors) they end at CR. The last line may have none.
std::vector<Line> parse(std::string_view content) {
  std::vector<Line> lines;
  const char end = lineEndOf(content) == "\r" ? '\r' : '\n';
  std::size_t begin = 0;
  while (begin < content.size()) {
    Line line;
    line.begin = begin;
    std::size_t lf = content.find(end, begin);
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
std::string_view closingOf(std::string_view content, const Line& line, std::string_view lineEnd) {
  if (line.terminated) return {};
  bool endsInCr = content.substr(line.begin, line.end - line.begin).ends_with('\r');
  return endsInCr && lineEnd == kLineEnd ? "\n" : lineEnd;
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

std::vector<Bytes> keysOf(std::string_view content, std::string_view section) {
  std::vector<Bytes> keys;
  bool inSection = false;
  bool seen = false;
  for (const Line& line : parse(content)) {
    if (line.kind == Kind::Header) {
      if (seen) break;  // only the first section of a name counts
      inSection = seen = sameName(line.name, section);
    } else if (inSection && line.kind == Kind::Entry && !line.name.empty()) {
      bool known = false;
      for (const Bytes& key : keys) known = known || sameName(key, line.name);
      if (!known) keys.emplace_back(line.name);
    }
  }
  return keys;
}

Bytes withValue(std::string_view content, std::string_view section, std::string_view key, std::string_view value) {
  std::vector<Line> lines = parse(content);
  SectionPlace place = locate(lines, section, key);
  Bytes result;
  result.reserve(content.size() + section.size() + key.size() + value.size() + 8);
  const std::string_view lineEnd = lineEndOf(content);
  auto appendEntry = [&](std::string_view name) {
    result.append(name).append("=").append(value).append(lineEnd);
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
    result.append(closingOf(content, after, lineEnd));
    appendEntry(key);
    result.append(content.substr(after.end));
  } else {
    result.append(content);
    if (!lines.empty()) result.append(closingOf(content, lines.back(), lineEnd));
    result.append("[").append(section).append("]").append(lineEnd);
    appendEntry(key);
  }
  return result;
}

}  // namespace ini

Bytes IniFile::readString(std::string_view section, std::string_view key, const Bytes& defaultValue) const {
  std::optional<Bytes> file = files_.readFile(fileName_);
  std::optional<ini::Text> text = file ? ini::decode(*file) : std::nullopt;
  std::optional<Bytes> value;
  if (text) value = ini::findValue(text->body, text->fromProgram(section), text->fromProgram(key));
  Bytes result = value ? text->toProgram(*value) : defaultValue;
  if (result.size() > ini::kMaxValueLength) result.resize(ini::kMaxValueLength);
  return result;
}

std::vector<Bytes> IniFile::readKeys(std::string_view section) const {
  std::optional<Bytes> file = files_.readFile(fileName_);
  std::optional<ini::Text> text = file ? ini::decode(*file) : std::nullopt;
  std::vector<Bytes> keys;
  if (!text) return keys;
  for (const Bytes& key : ini::keysOf(text->body, text->fromProgram(section))) keys.push_back(text->toProgram(key));
  return keys;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  Bytes text = readString(section, key, {});
  long long number = 0;
  if (!parseInteger(text, number)) return defaultValue;
  return number != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  bool understood = true;
  auto withValue = [&](const Bytes& file) -> std::optional<std::string> {
    std::optional<ini::Text> text = ini::decode(file);
    if (!text) {
      understood = false;
      return std::nullopt;
    }
    text->body = ini::withValue(text->body, text->fromProgram(section), text->fromProgram(key), text->fromProgram(value));
    return ini::encode(*text);
  };
  std::error_code failure = files_.rewriteFile(fileName_, withValue);
  // A file that cannot be understood is kept as it was: nothing of it is lost.
  if (!failure && !understood) failure = ini::kNotUnderstood;
  if (failure) throw AdvisedError("Unable to write to " + fileName_, ini::writeFailureAdvice(fileName_, failure));
}

bool IniFile::understood() const {
  std::optional<Bytes> file = files_.readFile(fileName_);
  return !file || ini::decode(*file).has_value();
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace lumtor
