#pragma once
// A PDF file written from scratch: A4 pages drawn with text in the standard fonts, filled
// rectangles and lines, each page's drawing compressed. Positions are in points from the page's
// top-left corner, as a layout counts them; the file's own coordinates start at the bottom.
#include <string>
#include <string_view>
#include <vector>

#include "portable/pdf_fonts.h"

namespace lumtor::portable {

struct PdfColour {
  double red = 0, green = 0, blue = 0;  // 0 to 1
};

inline constexpr double kA4Width = 595.28;
inline constexpr double kA4Height = 841.89;

class PdfPage {
 public:
  // Windows-1252 `text` from `x`, its baseline at `baseline`.
  void text(double x, double baseline, PdfFont font, double size, std::string_view text, PdfColour colour = {});
  void fill(double x, double y, double width, double height, PdfColour colour);
  void line(double x1, double y1, double x2, double y2, double width, PdfColour colour = {});
  // The drawing, as the page's content stream holds it.
  const std::string& content() const { return content_; }

 private:
  std::string content_;
};

class PdfDocument {
 public:
  PdfPage& newPage();
  std::size_t pageCount() const { return pages_.size(); }
  PdfPage& page(std::size_t index) { return pages_[index]; }
  // The whole file, with `title` (Windows-1252) in its document information.
  std::string file(std::string_view title) const;

 private:
  std::vector<PdfPage> pages_;
};

}  // namespace lumtor::portable
