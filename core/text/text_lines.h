#pragma once
// Lines of text as a memo holds them: CR, LF and CR LF each end a line, lines are added at either
// end, and every change is told with the piece it added or took away.
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/text/bytes.h"
#include "core/text/notifier.h"

namespace lumtor {

class TextLines {
 public:
  // How the text changed. Appended and InsertedAtTop come with the piece added at that end; an
  // LF that only completes a CR LF pair with the text before it is left out of an appended
  // piece, since it adds no line. LastCharacterRemoved comes with the character taken off the
  // end, or with nothing when it was the LF of a CR LF pair, whose CR still ends the line.
  // Replaced comes with nothing: the whole text is new.
  enum class Edit { Cleared, Replaced, Appended, InsertedAtTop, LastCharacterRemoved };
  const Bytes& text() const;
  int lineCount() const;
  std::vector<Bytes> lines() const;

  void setText(Bytes text);
  void clear() { setText({}); }
  void addLine(const Bytes& line);
  void insertLineAtTop(const Bytes& line);
  void appendText(const Bytes& text);
  void removeLastCharacter();

  // The rows the text takes when a row holds at most `columns` characters and a longer line
  // wraps onto the next rows, as a view that narrow shows it; 0 columns: lines never wrap.
  void setRowWidth(int columns);
  int rowCount() const;

  // Told of every change of the text.
  Notifier<Edit, const Bytes&> edited;

 private:
  // Joins the lines inserted at the top onto the rest of the text.
  void join() const;
  bool empty() const { return head_.empty() && text_.empty(); }
  char lastCharacter() const;
  void countRows(std::string_view piece, bool afterCR);
  int wrapsOf(std::size_t lineLength) const;
  // The whole text is head_ reversed, then text_: inserting at the top appends to head_, so a
  // text that keeps growing at either end never moves what it already holds.
  mutable Bytes head_;
  mutable Bytes text_;
  int breaks_ = 0;  // line breaks in the whole text, a CR LF pair counting once
  int rowWidth_ = 0;
  int wraps_ = 0;                  // rows beyond the first of every line that has ended
  std::size_t lastLineLength_ = 0;  // characters of the last line while no break ends it
};

}  // namespace lumtor
