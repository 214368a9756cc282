/*
 * Decoding picks the encoding from the leading mark or, without one, from the bytes themselves,
 * and refuses content it can't represent. UTF-16 becomes UTF-8 in the body, while the other
 * encodings keep their bytes. Encoding puts the mark of the remembered encoding back and reverses
 * the conversion, so a Text must keep the encoding it was decoded with until it is written.
 */
#include "core/settings/ini_encoding.h"

#include "core/text/utf8.h"

namespace lumtor::ini {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string_view markOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8WithMark: return kUtf8Mark;
    case Encoding::Utf16Le: return kUtf16LeMark;
    case Encoding::Utf16Be: return kUtf16BeMark;
    default: return {};
  }
}

// The length of the UTF-8 sequence at `at`, 0 when it is broken (overlong forms, surrogates and
// values past U+10FFFF included).
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms, so
  // none of them may lead.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  // This check must come before the bytes after the lead are read: a sequence cut short by the end
  // of the text counts as broken.
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
  if (lead == 0xF0 && second < 0x90) return 0;   // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
  return length;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = utf8SequenceAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Gives nullopt for an odd number of bytes, a surrogate without its partner, or a NUL unit.
std::optional<std::string> utf16ToUtf8(std::string_view units, bool bigEndian) {
  if (units.size() % 2 != 0) return std::nullopt;
  auto unitAt = [&](std::size_t i) {
    auto a = static_cast<unsigned char>(units[i]);
    auto b = static_cast<unsigned char>(units[i + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  std::string out;
  out.reserve(units.size() / 2);
  for (std::size_t i = 0; i < units.size(); i += 2) {
    char32_t unit = unitAt(i);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 2 >= units.size()) return std::nullopt;
      char32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (unit == 0) return std::nullopt;
    appendUtf8(out, unit);
  }
  return out;
}

// `text` is valid UTF-8 (it came from decode, or from the program's own Windows-1252 text).
std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  auto put = [&](char32_t unit) {
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  };
  for (std::size_t i = 0; i < text.size();) {
    // Relies on valid input: a broken sequence would have length 0, and the loop would stop
    // advancing.
    std::size_t length = utf8SequenceAt(text, i);
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte of a longer sequence keeps 7 - length bits: for C3 A9, 0xC3 & 0x1F is 3, and 3
    // << 6 | 0x29 gives 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    i += length;
  }
  return out;
}

bool hasHighByte(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

std::optional<Text> decode(std::string_view file) {
  Text text;
  if (file.starts_with(kUtf8Mark)) {
    text.encoding = Encoding::Utf8WithMark;
    text.body = file.substr(kUtf8Mark.size());
    if (!isValidUtf8(text.body) || text.body.find('\0') != std::string::npos) return std::nullopt;
  } else if (file.starts_with(kUtf16LeMark) || file.starts_with(kUtf16BeMark)) {
    bool bigEndian = file.starts_with(kUtf16BeMark);
    text.encoding = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
    // Both UTF-16 marks are two bytes long, so one cut serves either byte order.
    std::optional<std::string> body = utf16ToUtf8(file.substr(2), bigEndian);
    if (!body) return std::nullopt;
    text.body = std::move(*body);
  } else {
    if (file.find('\0') != std::string_view::npos) return std::nullopt;
    // Plain ASCII counts as ANSI, so an accented value added to such a file later is written as
    // Windows-1252. High bytes that don't form valid UTF-8 also mean ANSI.
    text.encoding = hasHighByte(file) && isValidUtf8(file) ? Encoding::Utf8 : Encoding::Ansi;
    text.body = file;
  }
  return text;
}

std::string encode(const Text& text) {
  // Empty for ANSI and unmarked UTF-8, so those files are written back without a mark.
  std::string file(markOf(text.encoding));
  if (text.encoding == Encoding::Utf16Le || text.encoding == Encoding::Utf16Be) {
    file += utf8ToUtf16(text.body, text.encoding == Encoding::Utf16Be);
  } else {
    file += text.body;
  }
  return file;
}

}  // namespace lumtor::ini
