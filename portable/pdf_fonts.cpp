/*
 * Names the fonts for the PDF and measures text in them. Widths come from two tables indexed by
 * character code, or from one constant for the fixed-width font, and are summed before they are
 * scaled to the font size. Wrapping and centring rest on these sums, so the widths must agree with
 * the font that `baseFontName` names.
 */
#include "portable/pdf_fonts.h"

namespace lumtor::portable {
namespace {

// Each character's advance in thousandths of the size, Windows-1252 0x20 to 0xFF, from the fonts'
// metrics (Helvetica's, as the URW Nimbus Sans metrics give them); 0 where the encoding has no
// character.
constexpr int kFirst = 0x20;
// The index is the code less 0x20: 'A', 0x41, is entry 33, 667.
constexpr short kHelvetica[] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 0,
    556, 0, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 0, 611, 0,
    0, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 0, 500, 667,
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500
};
// Same layout as the regular table, so one index serves both; 'A' is 722 here.
constexpr short kHelveticaBold[] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 0,
    556, 0, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 0, 611, 0,
    0, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 0, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556
};
// A missing or extra entry would shift the widths after it; 224 entries also keep code 0xFF, index
// 223, inside the table.
static_assert(sizeof kHelvetica / sizeof kHelvetica[0] == 0x100 - kFirst);
static_assert(sizeof kHelveticaBold / sizeof kHelveticaBold[0] == 0x100 - kFirst);
constexpr int kCourier = 600;  // every character alike
constexpr int kUnknown = 556;  // a control character, or one the encoding lacks: an average letter

}  // namespace

// Readers know the standard fonts by these exact names, and no font file is embedded to fall back
// on. Mono leaves the switch for the return below it, so each path returns a name.
const char* baseFontName(PdfFont font) {
  switch (font) {
    case PdfFont::Regular: return "Helvetica";
    case PdfFont::Bold: return "Helvetica-Bold";
    case PdfFont::Mono: break;
  }
  return "Courier";
}

// The sum stays in whole thousandths and is scaled once, so no rounding builds up: "Ab" in Regular
// at 10 points is 667 + 556 = 1223, or 12.23 points. Empty text is 0 wide.
double textWidth(PdfFont font, double size, std::string_view text) {
  long thousandths = 0;
  for (char c : text) {
    // Through unsigned char, as an accented letter may be negative as a plain char and would then
    // be taken for a control character.
    const int code = static_cast<unsigned char>(c);
    int width = kCourier;
    if (font != PdfFont::Mono) {
      // The comparison keeps control characters from indexing before the table. They get 0, as
      // characters missing from the encoding do, and the next line gives both the average width.
      // Mono skips this and counts 600 for any byte.
      width = code < kFirst ? 0 : (font == PdfFont::Bold ? kHelveticaBold : kHelvetica)[code - kFirst];
      if (width == 0) width = kUnknown;
    }
    thousandths += width;
  }
  return static_cast<double>(thousandths) * size / 1000.0;
}

}  // namespace lumtor::portable
