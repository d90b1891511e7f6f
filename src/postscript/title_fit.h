// Title-block texts fitted to their cells. A text is measured with the
// standard Helvetica widths (the metrics of every PostScript printer's
// Helvetica, which ignore kerning as `show` does); only when it is wider than
// the room its cell gives is it set smaller, down to the smallest size that
// still prints legibly, and past that shortened with an ellipsis. What the
// PostScript for a fitted text looks like is the prolog's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Helvetica's advance of each byte as the font's built-in encoding
// (StandardEncoding) draws it, in 1/1000 em: 0x27 is quoteright and 0x60
// quoteleft, and a byte the encoding leaves empty draws .notdef, 278 wide as
// Ghostscript's Helvetica draws it.
extern const uint16_t helvetica_standard_widths[256];

// The advance of a text of bytes drawn in that encoding, in 1/1000 em.
uint64_t standard_encoding_width(std::string_view text);

// Sizes in tenths of a point. Six points is the smallest size at which
// Helvetica still reads on paper (its lower-case letters stand 3.1 points,
// about 1.1 mm, high); no text is set smaller.
constexpr unsigned smallest_readable_tenths = 60;
// Room kept clear between a text and its cell's edge, in tenths of a point:
// the dividing lines are 0.4 points wide, centred on the edge.
constexpr unsigned cell_padding_tenths = 10;
// The ellipsis that stands for the part of a text left out: StandardEncoding
// code 0xBC, written in octal so that the job stays in ASCII, 1000 units wide.
constexpr std::string_view ellipsis_code = "\\274";
constexpr unsigned ellipsis_width = 1000;

// One glyph of a text as it prints: how many of the text's bytes it takes and
// its advance in 1/1000 em.
struct text_glyph {
  uint32_t bytes;
  uint16_t width;
};

// The glyphs of a text of bytes drawn in StandardEncoding: one per byte.
std::vector<text_glyph> standard_encoding_glyphs(std::string_view text);

// Which end of a text a shortened text keeps: its start, or its end (a
// path keeps the file's name).
enum class kept_end { start, end };

// How a text is shown: its size, and the bytes of it shown.
struct text_fit {
  unsigned size_tenths = 0;   // font size
  size_t first_byte = 0;      // the bytes shown, first_byte to end_byte
  size_t end_byte = 0;
  bool shortened = false;     // an ellipsis stands in for the bytes left out
};

// True when a text `width` units wide, at `size_tenths`, fits `room_tenths`:
// w units at s tenths of a point are w * s / 10000 points.
constexpr bool fits_in(uint64_t width, unsigned size_tenths, unsigned room_tenths) {
  return width * size_tenths <= uint64_t{room_tenths} * 1000;
}

// Fits a text (`label`, a fixed lead-in of `label_width` units, then the
// glyphs) into `room_tenths` at `size_tenths`: the size unchanged when it
// fits; else the largest size, in tenths, that fits, down to the smallest
// readable size; at that size, as many glyphs from the kept end as fit with
// the label and an ellipsis.
text_fit fit_text(uint64_t label_width, const std::vector<text_glyph>& glyphs,
                  unsigned room_tenths, unsigned size_tenths, kept_end keep);
