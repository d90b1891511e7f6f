// Title-block texts fitted to their cells.
#include "postscript/title_fit.h"

// Made from the Helvetica metrics (AFM) by the glyph names of StandardEncoding.
const uint16_t helvetica_standard_widths[256] = {
    278, 278, 278, 278, 278, 278, 278, 278,  // 0x00-0x1F: .notdef
    278, 278, 278, 278, 278, 278, 278, 278,
    278, 278, 278, 278, 278, 278, 278, 278,
    278, 278, 278, 278, 278, 278, 278, 278,
    278, 278, 355, 556, 556, 889, 667, 222,  // 0x20: space exclam quotedbl numbersign dollar percent ampersand quoteright
    333, 333, 389, 584, 278, 333, 278, 278,  // 0x28: parenleft parenright asterisk plus comma hyphen period slash
    556, 556, 556, 556, 556, 556, 556, 556,  // 0x30: zero to seven
    556, 556, 278, 278, 584, 584, 584, 556,  // 0x38: eight nine colon semicolon less equal greater question
    1015, 667, 667, 722, 722, 667, 611, 778, // 0x40: at A B C D E F G
    722, 278, 500, 667, 556, 833, 722, 778,  // 0x48: H I J K L M N O
    667, 778, 722, 667, 611, 722, 667, 944,  // 0x50: P Q R S T U V W
    667, 667, 611, 278, 278, 278, 469, 556,  // 0x58: X Y Z bracketleft backslash bracketright asciicircum underscore
    222, 556, 556, 500, 556, 556, 278, 556,  // 0x60: quoteleft a b c d e f g
    556, 222, 222, 500, 222, 833, 556, 556,  // 0x68: h i j k l m n o
    556, 556, 333, 500, 278, 556, 500, 722,  // 0x70: p q r s t u v w
    500, 500, 500, 334, 260, 334, 584, 278,  // 0x78: x y z braceleft bar braceright asciitilde .notdef
    278, 278, 278, 278, 278, 278, 278, 278,  // 0x80-0xA0: .notdef
    278, 278, 278, 278, 278, 278, 278, 278,
    278, 278, 278, 278, 278, 278, 278, 278,
    278, 278, 278, 278, 278, 278, 278, 278,
    // 0xA0: .notdef exclamdown cent sterling fraction yen florin section. The
    // fraction is 167 in Adobe's Helvetica and 278 in Ghostscript's; the
    // wider is taken, so that a text measured to fit fits on both.
    278, 333, 556, 556, 278, 556, 556, 556,
    556, 191, 333, 556, 333, 333, 500, 500,  // 0xA8: currency quotesingle quotedblleft guillemotleft guilsinglleft guilsinglright fi fl
    278, 556, 556, 556, 278, 278, 537, 350,  // 0xB0: .notdef endash dagger daggerdbl periodcentered .notdef paragraph bullet
    222, 333, 333, 556, 1000, 1000, 278, 611,  // 0xB8: quotesinglbase quotedblbase quotedblright guillemotright ellipsis perthousand .notdef questiondown
    278, 333, 333, 333, 333, 333, 333, 333,  // 0xC0: .notdef grave acute circumflex tilde macron breve dotaccent
    333, 278, 333, 333, 278, 333, 333, 333,  // 0xC8: dieresis .notdef ring cedilla .notdef hungarumlaut ogonek caron
    1000, 278, 278, 278, 278, 278, 278, 278, // 0xD0: emdash, then .notdef
    278, 278, 278, 278, 278, 278, 278, 278,  // 0xD8: .notdef
    278, 1000, 278, 370, 278, 278, 278, 278, // 0xE0: .notdef AE .notdef ordfeminine .notdef
    556, 778, 1000, 365, 278, 278, 278, 278, // 0xE8: Lslash Oslash OE ordmasculine .notdef
    278, 889, 278, 278, 278, 278, 278, 278,  // 0xF0: .notdef ae .notdef .notdef .notdef dotlessi .notdef .notdef
    222, 611, 944, 611, 278, 278, 278, 278,  // 0xF8: lslash oslash oe germandbls .notdef
};

uint64_t standard_encoding_width(std::string_view text) {
  uint64_t width = 0;
  for (char c : text) width += helvetica_standard_widths[static_cast<unsigned char>(c)];
  return width;
}

std::vector<text_glyph> standard_encoding_glyphs(std::string_view text) {
  std::vector<text_glyph> glyphs;
  glyphs.reserve(text.size());
  for (char c : text) glyphs.push_back({1, helvetica_standard_widths[static_cast<unsigned char>(c)]});
  return glyphs;
}

text_fit fit_text(uint64_t label_width, const std::vector<text_glyph>& glyphs,
                  unsigned room_tenths, unsigned size_tenths, kept_end keep) {
  uint64_t width = label_width;
  size_t bytes = 0;
  for (const text_glyph& glyph : glyphs) {
    width += glyph.width;
    bytes += glyph.bytes;
  }
  const uint64_t room = uint64_t{room_tenths} * 1000;
  text_fit fit{size_tenths, 0, bytes, false};
  if (fits_in(width, size_tenths, room_tenths)) return fit;
  if (room / width >= smallest_readable_tenths) {
    fit.size_tenths = static_cast<unsigned>(room / width);
    return fit;
  }

  // At the smallest size: the label, the ellipsis and what else fits.
  fit.size_tenths = smallest_readable_tenths;
  fit.shortened = true;
  const uint64_t most = room / smallest_readable_tenths;
  uint64_t left = most > label_width + ellipsis_width ? most - label_width - ellipsis_width : 0;
  size_t kept_bytes = 0;
  if (keep == kept_end::start) {
    for (auto it = glyphs.begin(); it != glyphs.end() && it->width <= left; ++it) {
      left -= it->width;
      kept_bytes += it->bytes;
    }
    fit.end_byte = kept_bytes;
  } else {
    for (auto it = glyphs.rbegin(); it != glyphs.rend() && it->width <= left; ++it) {
      left -= it->width;
      kept_bytes += it->bytes;
    }
    fit.first_byte = bytes - kept_bytes;
  }
  return fit;
}
