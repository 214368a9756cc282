/*
 * Splits text at its line breaks, then fills lines word by word, measuring each attempt. Text is
 * one byte per character, so a word can be cut at any byte.
 */
#include "portable/pdf_wrapping.h"

namespace lumtor::portable {
namespace {

// The longest head of `word` that fits `width`, one character at least.
std::size_t fittingHead(std::string_view word, PdfFont font, double size, double width) {
  // Starting at one makes each cut shorten the word, even where a single character is too wide, so
  // the caller's loop ends.
  std::size_t length = 1;
  while (length < word.size() && textWidth(font, size, word.substr(0, length + 1)) <= width) ++length;
  return length;
}

void wrapParagraph(std::string_view paragraph, PdfFont font, double size, double width, std::vector<std::string>& lines) {
  std::string line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    // Two spaces in a row give an empty word, which keeps the extra space inside a line; at a
    // line's start it vanishes.
    const std::size_t end = paragraph.find(' ', at);
    std::string_view word = paragraph.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? paragraph.size() : end + 1;
    const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (textWidth(font, size, candidate) <= width) {
      line = candidate;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (textWidth(font, size, word) > width) {
      const std::size_t head = fittingHead(word, font, size, width);
      lines.emplace_back(word.substr(0, head));
      word.remove_prefix(head);
    }
    // What is left of a cut word opens the next line, and later words may join it.
    line = std::string(word);
  }
  // Also reached with an empty paragraph, so blank lines are kept.
  lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrappedLines(std::string_view text, PdfFont font, double size, double width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find('\n', at);
    std::string_view paragraph = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    wrapParagraph(paragraph, font, size, width, lines);
    // Tested after wrapping, so "a\n" gives two lines, "a" and an empty one.
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace lumtor::portable
