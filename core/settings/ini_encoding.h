#pragma once
// The encodings and line ends that Windows and Linux editors save INI files in. A file is read
// in its own encoding and written back in it, with its own line ends, so that an edit by this
// program never leaves a file of two encodings or two kinds of line end.
#include <optional>
#include <string>
#include <string_view>

#include "core/text/bytes.h"

namespace lumtor::ini {

enum class Encoding {
  Ansi,         // Windows-1252; also plain ASCII and every new file
  Utf8,         // valid UTF-8 holding a byte above 0x7F, without a mark
  Utf8WithMark, // EF BB BF first
  Utf16Le,      // FF FE first
  Utf16Be,      // FE FF first
};

// A file's text in a form the profile rules read: its own bytes for ANSI and UTF-8, UTF-8 for
// UTF-16; without the mark.
struct Text {
  Encoding encoding = Encoding::Ansi;
  std::string body;

  bool isUtf8() const { return encoding != Encoding::Ansi; }
  // Program text (Windows-1252) as the body spells it, and back.
  std::string fromProgram(std::string_view bytes) const { return isUtf8() ? cp1252ToUtf8(bytes) : std::string(bytes); }
  Bytes toProgram(std::string_view text) const { return isUtf8() ? utf8ToCp1252(text) : Bytes(text); }
};

// nullopt when the file is in no encoding read here: a mark followed by bytes that break it, or
// NUL bytes in a file without a UTF-16 mark (UTF-16 without its mark, UTF-32, a binary file).
std::optional<Text> decode(std::string_view file);
// The file's bytes: the mark again, the body in the file's encoding.
std::string encode(const Text& text);

}  // namespace lumtor::ini
