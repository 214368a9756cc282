#pragma once
// Windows-style profile (INI) files, read and written one key at a time on the file itself.
//
// Layout: "[Section]" header lines, "key=value" entry lines, ";" comment lines. Section and key
// names are compared ignoring the case of a to z; only the first section of a name counts.
// A write owns exactly one thing: the line of its key, a new entry line, or a new section at the
// end. Every other byte of the file stays as it was, the line ends of the file's own lines
// included; what the writer adds ends with the line end of the file's first line (CR LF in a new
// file). A file is read in the encoding it was saved in and written back in it (ini_encoding.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/file_system.h"
#include "core/text/bytes.h"

namespace lumtor {

namespace ini {

// The longest value a read hands back, as the Windows profile reader does.
inline constexpr std::size_t kMaxValueLength = 2047;

// The value of `key` in `section` of `content`: blanks around it removed, one pair of matching
// quotes around it removed. nullopt when the section or the key is missing.
std::optional<Bytes> findValue(std::string_view content, std::string_view section, std::string_view key);

// The keys of the entries of `section` in `content`, in file order, each once (as first spelled).
std::vector<Bytes> keysOf(std::string_view content, std::string_view section);

// `content` with `key` of `section` set to `value` (byte for byte, control bytes included):
// an existing entry is rewritten where it stands; a missing key goes after the last entry of
// its section (right after the header when it has none); a missing section goes at the end.
// A last line without a line end gets one before anything is added after it.
Bytes withValue(std::string_view content, std::string_view section, std::string_view key, std::string_view value);

}  // namespace ini

// An INI file bound to a path. Binding reads and creates nothing; each read looks at the file as
// it is now, each write changes it at once, through the file system.
class IniFile {
 public:
  IniFile(FileSystem& files, std::string fileName) : files_(files), fileName_(std::move(fileName)) {}

  const std::string& fileName() const { return fileName_; }

  // The value, at most kMaxValueLength bytes; `defaultValue` when the file, the section or the
  // key is missing (a folder of that name counts as no file).
  Bytes readString(std::string_view section, std::string_view key, const Bytes& defaultValue) const;
  // The value as an integer (leading blanks, a sign, "$"/"x"/"0x" hexadecimal): not 0 is true.
  // A missing or empty value, or one that is not an integer, gives `defaultValue`.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // The keys of `section`, none when the file or the section is missing.
  std::vector<Bytes> readKeys(std::string_view section) const;

  // Creates the file when it is missing, never its folder. Throws AdvisedError
  // "Unable to write to <file name>", with the reason and the fix, when the file cannot be
  // written or its content cannot be understood; the file is then left as it was.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  // False when the file exists but is in no encoding read here: every read gives its default.
  bool understood() const;
  // Writes "1" or "0".
  void writeBool(std::string_view section, std::string_view key, bool value);

 private:
  FileSystem& files_;
  std::string fileName_;
};

}  // namespace lumtor
