#pragma once
// Text broken into the lines a column of a given width holds, at word boundaries where it can.
#include <string>
#include <string_view>
#include <vector>

#include "portable/pdf_fonts.h"

namespace lumtor::portable {

// The lines of Windows-1252 `text` at most `width` points wide: each line break of the text
// starts a line, a word too long for a line is cut where it fills it. Empty text is one empty line.
std::vector<std::string> wrappedLines(std::string_view text, PdfFont font, double size, double width);

}  // namespace lumtor::portable
