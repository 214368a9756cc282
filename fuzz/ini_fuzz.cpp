// libFuzzer target for the INI reader and writer: arbitrary file content, then a few writes.
// Every write must leave every line it does not own exactly as it was, end what it adds with the
// file's own line end, and a key written with a plain name and value must read back as written.
// A file in an encoding that is understood must come back byte for byte from its text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings/ini_encoding.h"
#include "core/settings/ini_file.h"

namespace {

using lumtor::Bytes;

[[noreturn]] void fault(const char* what, std::string_view before, std::string_view after) {
  std::fprintf(stderr, "ini_fuzz: %s\n--- before (%zu bytes)\n%.*s\n--- after (%zu bytes)\n%.*s\n", what,
               before.size(), static_cast<int>(before.size()), before.data(), after.size(),
               static_cast<int>(after.size()), after.data());
  std::abort();
}

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The key of an entry line (without its line end), or nothing when the line is no entry.
bool entryKey(std::string_view line, std::string_view& key) {
  std::string_view text = trimmed(line);
  if (text.empty() || text.front() == ';' || text.front() == '[') return false;
  key = trimmed(text.substr(0, text.find('=')));
  return true;
}

// The file's own line end, as the writer takes it: that of the first line, CR LF without any.
std::string_view lineEndOf(std::string_view content) {
  std::size_t lf = content.find('\n');
  if (lf != std::string_view::npos) return lf > 0 && content[lf - 1] == '\r' ? "\r\n" : "\n";
  return content.find('\r') != std::string_view::npos ? "\r" : "\r\n";
}

char lineBreakOf(std::string_view content) { return lineEndOf(content) == "\r" ? '\r' : '\n'; }

// What a write may put in place of one owned line, or insert between two lines.
bool acceptable(std::string_view inserted, std::string_view owned, bool atEnd, std::string_view before,
                std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view lineEnd = lineEndOf(before);
  std::string entryTail = "=" + std::string(value) + std::string(lineEnd);
  if (!inserted.ends_with(entryTail)) return false;
  std::string_view head = inserted.substr(0, inserted.size() - entryTail.size());
  if (!owned.empty()) {
    // A rewritten entry: the line was the key's, and it keeps the key as the file spelled it.
    std::string_view ownedKey;
    std::string_view ownedLine = owned.ends_with(lineBreakOf(before)) ? owned.substr(0, owned.size() - 1) : owned;
    return entryKey(ownedLine, ownedKey) && sameName(ownedKey, key) && head == ownedKey;
  }
  // An added entry, after a line end supplied for an unterminated last line, and after its new
  // section header when the entry goes to the end of the file.
  if (atEnd && !before.empty() && !before.ends_with(lineBreakOf(before))) {
    std::string_view closing = before.ends_with('\r') && lineEnd == "\r\n" ? "\n" : lineEnd;
    if (!head.starts_with(closing)) return false;
    head.remove_prefix(closing.size());
  }
  if (head == key) return true;
  std::string header = "[" + std::string(section) + "]" + std::string(lineEnd);
  return atEnd && head.starts_with(header) && head.substr(header.size()) == key;
}

// True when `after` is `before` with at most one whole line replaced, or text inserted at a line
// boundary, and the new text has the shape of this write.
bool onlyOwnedLinesChanged(std::string_view before, std::string_view after, std::string_view section,
                           std::string_view key, std::string_view value) {
  for (std::size_t i = 0; i <= before.size();) {
    if (!after.starts_with(before.substr(0, i))) break;  // nor will any longer prefix
    {
      std::size_t lineEnd = before.find(lineBreakOf(before), i);
      std::size_t next = i == before.size() ? i : (lineEnd == std::string_view::npos ? before.size() : lineEnd + 1);
      for (std::size_t j : {i, next}) {
        std::string_view rest = before.substr(j);
        if (i + rest.size() > after.size() || !after.ends_with(rest)) continue;
        std::string_view inserted = after.substr(i, after.size() - i - rest.size());
        std::string_view owned = before.substr(i, j - i);
        if (acceptable(inserted, owned, j == before.size() && owned.empty(), before, section, key, value)) {
          return true;
        }
      }
    }
    if (i == before.size()) break;
    std::size_t lineEnd = before.find(lineBreakOf(before), i);
    i = lineEnd == std::string_view::npos ? before.size() : lineEnd + 1;
  }
  return false;
}

const char* const kNames[] = {"Configuracao", "configuracao", "ListaTerminal", "Porta", "Baud", "S", "k", "0", ""};

std::string plainName(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return kNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
  std::string name;
  for (std::size_t n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) {
    name += "AbZz09_."[in.ConsumeIntegralInRange(0, 7)];
  }
  return name;
}

std::string plainValue(FuzzedDataProvider& in, std::string_view content) {
  std::string value;
  for (std::size_t n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) value += "a Z9$x-"[in.ConsumeIntegralInRange(0, 6)];
  value = std::string(trimmed(value));
  // As the time-out value carries its own line break, in a file whose lines end so.
  if (lineEndOf(content) == "\r\n" && in.ConsumeBool()) value += "\r\n";
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Bytes content = in.ConsumeRandomLengthString(4096);
  if (std::optional<lumtor::ini::Text> text = lumtor::ini::decode(content)) {
    Bytes again = lumtor::ini::encode(*text);
    if (again != content) fault("the file does not come back byte for byte from its text", content, again);
  }
  for (int writes = in.ConsumeIntegralInRange(1, 4); writes > 0; --writes) {
    bool plain = in.ConsumeBool();
    std::string section = plain ? plainName(in) : in.ConsumeRandomLengthString(24);
    std::string key = plain ? plainName(in) : in.ConsumeRandomLengthString(24);
    std::string value = plain ? plainValue(in, content) : in.ConsumeRandomLengthString(64);

    Bytes updated = lumtor::ini::withValue(content, section, key, value);
    if (!onlyOwnedLinesChanged(content, updated, section, key, value)) fault("a line it does not own changed", content, updated);
    if (plain) {
      std::optional<Bytes> read = lumtor::ini::findValue(updated, section, key);
      std::string_view expected = std::string_view(value).substr(0, value.find('\r'));
      if (!read || *read != expected) fault("the value written does not read back", content, updated);
    } else {
      (void)lumtor::ini::findValue(updated, key, section);
    }
    content = std::move(updated);
  }
  return 0;
}
