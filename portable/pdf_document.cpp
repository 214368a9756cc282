/*
 * Builds a PDF in memory: pages gather drawing operators as text, and `file` wraps them in
 * numbered objects, followed by a table of each object's byte offset. An object's number is its
 * place in the order of the `object` calls, while references are fixed numbers or counted from
 * kFirstPage, so a change to that order must change the references too. The drawing methods turn
 * distances from the page's top into heights above its bottom.
 */
#include "portable/pdf_document.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace lumtor::portable {
namespace {

// A number as the file writes it: at most two decimals, no exponent, no trailing zeros.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  // The decimal point stops the removal of zeros: 100 goes from "100.00" to "100." to "100". A
  // tiny negative such as -0.001 ends as "-0", hence the last test.
  std::string written = text;
  while (written.back() == '0') written.pop_back();
  if (written.back() == '.') written.pop_back();
  return written == "-0" ? "0" : written;
}

std::string colourOperands(PdfColour colour) {
  return number(colour.red) + " " + number(colour.green) + " " + number(colour.blue);
}

// A literal string: its delimiters and the backslash escaped, every byte outside printable ASCII
// in octal, so that the file stays text whatever the encoding's upper half holds.
std::string literal(std::string_view text) {
  std::string written = "(";
  for (char c : text) {
    // Unsigned, so that %03o gives three digits: 0xE7 becomes \347, where a negative char would be
    // widened and print many more. With three digits a digit that follows in the text is not read
    // as part of the escape.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      written += '\\';
      written += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      written += octal;
    } else {
      written += c;
    }
  }
  return written + ")";
}

std::string compressed(const std::string& content) {
  // The bound is the most zlib can need for this input; compress2 then puts the real length in
  // `size`, and the string is cut to it.
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
                static_cast<uLong>(content.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("a page of the report could not be compressed");
  }
  out.resize(size);
  return out;
}

// The fonts' resource names, in the order of PdfFont.
constexpr const char* kFontNames[] = {"/F1", "/F2", "/F3"};
// In this order the fonts become objects 3, 4 and 5, which each page's resources tie to /F1, /F2
// and /F3; it must match kFontNames and the enum.
constexpr PdfFont kFonts[] = {PdfFont::Regular, PdfFont::Bold, PdfFont::Mono};

}  // namespace

void PdfPage::text(double x, double baseline, PdfFont font, double size, std::string_view text, PdfColour colour) {
  content_ += "BT " + colourOperands(colour) + " rg " + kFontNames[static_cast<int>(font)] + " " + number(size) + " Tf " +
              number(x) + " " + number(kA4Height - baseline) + " Td " + literal(text) + " Tj ET\n";
}

// The `re` operator takes the lower left corner, so the height is subtracted too: y 100 and height
// 50 give 841.89 - 150 = 691.89.
void PdfPage::fill(double x, double y, double width, double height, PdfColour colour) {
  content_ += colourOperands(colour) + " rg " + number(x) + " " + number(kA4Height - y - height) + " " + number(width) +
              " " + number(height) + " re f\n";
}

// Strokes take their colour from RG; the lower-case rg of text and fills would leave the line's
// colour unset.
void PdfPage::line(double x1, double y1, double x2, double y2, double width, PdfColour colour) {
  content_ += colourOperands(colour) + " RG " + number(width) + " w " + number(x1) + " " + number(kA4Height - y1) +
              " m " + number(x2) + " " + number(kA4Height - y2) + " l S\n";
}

// The reference holds only until the next call, as the vector may move its pages when it grows.
PdfPage& PdfDocument::newPage() { return pages_.emplace_back(); }

std::string PdfDocument::file(std::string_view title) const {
  // Objects: 1 the catalogue, 2 the page tree, 3 to 5 the fonts, 6 the information, then a page
  // and its content for each page.
  constexpr int kFirstPage = 7;
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  // The offset is taken before the object is appended, and the count after it is stored gives the
  // number, so the first object is 1.
  auto object = [&](const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string kids;
  // The page tree comes before the pages, so their numbers are worked out ahead: pages are 7, 9,
  // 11 and their contents 8, 10, 12.
  for (std::size_t i = 0; i < pages_.size(); ++i) kids += std::to_string(kFirstPage + 2 * i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
  for (PdfFont font : kFonts) {
    object(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + baseFontName(font) + " /Encoding /WinAnsiEncoding >>");
  }
  object("<< /Title " + literal(title) + " /Creator (Lumtor) /Producer (Lumtor) >>");
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(kA4Width) + " " + number(kA4Height) +
           "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> >> /Contents " +
           std::to_string(kFirstPage + 2 * i + 1) + " 0 R >>");
    const std::string stream = compressed(pages_[i].content());
    // /Length counts the compressed bytes alone, without the line breaks around them.
    object("<< /Length " + std::to_string(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream");
  }
  const std::size_t table = out.size();
  // One more than the objects written, for entry 0, the head of the free list.
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    const std::string digits = std::to_string(offset);
    // Each entry must be exactly 20 bytes, as readers reach one by multiplying; the space before
    // the line break counts. The first object, after 15 bytes of header, gets 0000000015.
    out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" +
         std::to_string(table) + "\n%%EOF\n";
  return out;
}

}  // namespace lumtor::portable
