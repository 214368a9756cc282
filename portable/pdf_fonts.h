#pragma once
// The three of the PDF's standard fonts a report uses, which every reader has, so that nothing of
// a font goes into the file: Helvetica, Helvetica-Bold and Courier, their text in
// WinAnsiEncoding (Windows-1252), measured by their published widths.
#include <string_view>

namespace lumtor::portable {

enum class PdfFont { Regular, Bold, Mono };

// "Helvetica", "Helvetica-Bold", "Courier".
const char* baseFontName(PdfFont font);
// The width in points of Windows-1252 `text` at `size` points.
double textWidth(PdfFont font, double size, std::string_view text);

}  // namespace lumtor::portable
