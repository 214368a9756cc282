#include "core/text/text_lines.h"

#include <utility>

namespace lumtor {

namespace {
bool isBreak(char c) { return c == '\n' || c == '\r'; }

// CR, LF and the pair CR LF each end one line.
int countBreaks(std::string_view text) {
  int breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      ++breaks;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      ++breaks;
    }
  }
  return breaks;
}
}  // namespace

void TextLines::join() const {
  if (head_.empty()) return;
  Bytes whole(head_.rbegin(), head_.rend());
  whole += text_;
  text_.swap(whole);
  Bytes().swap(head_);
}

const Bytes& TextLines::text() const {
  join();
  return text_;
}

char TextLines::lastCharacter() const {
  if (!text_.empty()) return text_.back();
  return head_.empty() ? '\0' : head_.front();
}

int TextLines::lineCount() const {
  if (empty()) return 0;
  return isBreak(lastCharacter()) ? breaks_ : breaks_ + 1;
}

std::vector<Bytes> TextLines::lines() const {
  const Bytes& whole = text();
  std::vector<Bytes> result;
  Bytes current;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    char c = whole[i];
    if (isBreak(c)) {
      result.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < whole.size() && whole[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) result.push_back(current);
  return result;
}

int TextLines::wrapsOf(std::size_t lineLength) const {
  if (rowWidth_ <= 0 || lineLength == 0) return 0;
  return static_cast<int>((lineLength - 1) / static_cast<std::size_t>(rowWidth_));
}

void TextLines::countRows(std::string_view piece, bool afterCR) {
  for (char c : piece) {
    if (c == '\n' && afterCR) {
      afterCR = false;  // the second half of a CR LF pair
    } else if (isBreak(c)) {
      wraps_ += wrapsOf(lastLineLength_);
      lastLineLength_ = 0;
      afterCR = c == '\r';
    } else {
      ++lastLineLength_;
      afterCR = false;
    }
  }
}

void TextLines::setRowWidth(int columns) {
  rowWidth_ = columns;
  wraps_ = 0;
  lastLineLength_ = 0;
  countRows(text(), false);
}

int TextLines::rowCount() const { return lineCount() + wraps_ + wrapsOf(lastLineLength_); }

void TextLines::setText(Bytes text) {
  if (text.empty() && empty()) return;
  Bytes().swap(head_);
  text_ = std::move(text);
  breaks_ = countBreaks(text_);
  wraps_ = 0;
  lastLineLength_ = 0;
  countRows(text_, false);
  edited.notify(text_.empty() ? Edit::Cleared : Edit::Replaced, {});
}

void TextLines::addLine(const Bytes& line) {
  Bytes piece = empty() || isBreak(lastCharacter()) ? Bytes{} : Bytes("\r\n");
  piece += line;
  piece += "\r\n";
  appendText(piece);
}

void TextLines::insertLineAtTop(const Bytes& line) {
  Bytes piece = line + "\r\n";
  // The piece ends with LF, so it never joins a CR LF pair with the old first line.
  breaks_ += countBreaks(piece);
  // It ends with a line break, so the last line of the text stays as it was.
  std::size_t lastLine = std::exchange(lastLineLength_, 0);
  countRows(piece, false);
  lastLineLength_ = lastLine;
  head_.append(piece.rbegin(), piece.rend());
  edited.notify(Edit::InsertedAtTop, piece);
}

void TextLines::appendText(const Bytes& text) {
  if (text.empty()) return;
  breaks_ += countBreaks(text);
  bool completesPair = lastCharacter() == '\r' && text.front() == '\n';
  if (completesPair) --breaks_;
  countRows(text, lastCharacter() == '\r');
  text_ += text;
  edited.notify(Edit::Appended, completesPair ? text.substr(1) : text);
}

void TextLines::removeLastCharacter() {
  if (empty()) return;
  join();
  char removed = text_.back();
  text_.pop_back();
  // A lone CR or LF ends a line; the LF of a CR LF pair leaves the CR ending it.
  bool pairLF = removed == '\n' && !text_.empty() && text_.back() == '\r';
  if (isBreak(removed) && !pairLF) --breaks_;
  if (isBreak(removed)) {
    setRowWidth(rowWidth_);  // the line before becomes the last one: count again
  } else if (lastLineLength_ > 0) {
    --lastLineLength_;
  }
  if (text_.empty()) {
    edited.notify(Edit::Cleared, {});
  } else {
    edited.notify(Edit::LastCharacterRemoved, pairLF ? Bytes{} : Bytes(1, removed));
  }
}

}  // namespace lumtor
