// Fitting title-block texts: the Helvetica widths of the bytes as the font's
// own encoding draws them, and the size and the part of a text that fit a
// room, from unchanged through smaller to shortened.
#include "postscript/title_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/glyph_table.h"

namespace {

TEST(HelveticaStandardWidths, AsciiIsTheAfmWidthInStandardEncoding) {
  for (unsigned byte = 0x20; byte <= 0x7E; ++byte) {
    EXPECT_EQ(helvetica_standard_widths[byte], helvetica_ascii_width[byte - 0x20]) << byte;
  }
  struct Case { unsigned char byte; uint16_t width; };
  const Case cases[] = {
      // The printer draws quoteright and quoteleft here, not the ASCII forms.
      {'\'', 222}, {'`', 222}, {'A', 667}, {'@', 1015}, {'i', 222}, {'W', 944},
      // Above 0x7F, the glyphs StandardEncoding places there.
      {0xA9, 191}, {0xAE, 500}, {0xBC, 1000}, {0xD0, 1000}, {0xE1, 1000}, {0xE9, 778},
      {0xFB, 611},
      // The fraction as Ghostscript draws it, wider than Adobe's 167.
      {0xA4, 278},
      // Bytes the encoding leaves empty draw .notdef.
      {0x00, 278}, {0x04, 278}, {0x1B, 278}, {0x7F, 278}, {0x80, 278}, {0xA0, 278}, {0xFF, 278},
  };
  for (const Case& c : cases) EXPECT_EQ(helvetica_standard_widths[c.byte], c.width) << int{c.byte};
}

TEST(HelveticaStandardWidths, HighBytesAreTheWidthsOfTheirGlyphNames) {
  // StandardEncoding above 0x7F, by glyph name, against the AFM widths.
  struct Case { unsigned char byte; const char* name; };
  const Case cases[] = {
      {0xA1, "exclamdown"}, {0xA2, "cent"},          {0xA3, "sterling"},     {0xA5, "yen"},
      {0xA6, "florin"},     {0xA7, "section"},       {0xA8, "currency"},     {0xA9, "quotesingle"},
      {0xAA, "quotedblleft"}, {0xAB, "guillemotleft"}, {0xAC, "guilsinglleft"},
      {0xAD, "guilsinglright"}, {0xAE, "fi"},        {0xAF, "fl"},           {0xB1, "endash"},
      {0xB2, "dagger"},     {0xB3, "daggerdbl"},     {0xB4, "periodcentered"}, {0xB6, "paragraph"},
      {0xB7, "bullet"},     {0xB8, "quotesinglbase"}, {0xB9, "quotedblbase"}, {0xBA, "quotedblright"},
      {0xBB, "guillemotright"}, {0xBC, "ellipsis"},  {0xBD, "perthousand"},  {0xBF, "questiondown"},
      {0xC1, "grave"},      {0xC2, "acute"},         {0xC3, "circumflex"},   {0xC4, "tilde"},
      {0xC5, "macron"},     {0xC6, "breve"},         {0xC7, "dotaccent"},    {0xC8, "dieresis"},
      {0xCA, "ring"},       {0xCB, "cedilla"},       {0xCD, "hungarumlaut"}, {0xCE, "ogonek"},
      {0xCF, "caron"},      {0xD0, "emdash"},        {0xE1, "AE"},           {0xE3, "ordfeminine"},
      {0xE8, "Lslash"},     {0xE9, "Oslash"},        {0xEA, "OE"},           {0xEB, "ordmasculine"},
      {0xF1, "ae"},         {0xF5, "dotlessi"},      {0xF8, "lslash"},       {0xF9, "oslash"},
      {0xFA, "oe"},         {0xFB, "germandbls"},
  };
  for (const Case& c : cases) {
    const latin_glyph* glyph = nullptr;
    for (const latin_glyph& g : latin_glyphs) {
      if (g.name == c.name) glyph = &g;
    }
    ASSERT_NE(glyph, nullptr) << c.name;
    EXPECT_EQ(helvetica_standard_widths[c.byte], glyph->helvetica_width) << c.name;
  }
}

TEST(StandardEncodingWidth, AddsTheBytesWidths) {
  EXPECT_EQ(standard_encoding_width(""), 0u);
  EXPECT_EQ(standard_encoding_width("FILE: "), 2668u);  // 611 278 556 667 278 278
  EXPECT_EQ(standard_encoding_width("it's"), 1222u);    // 222 278, quoteright 222, 500
  EXPECT_EQ(standard_encoding_width(std::string("\0\x7f", 2)), 556u);
}

// Ten glyphs of 500 units, one byte each.
std::vector<text_glyph> ten_glyphs() { return std::vector<text_glyph>(10, text_glyph{1, 500}); }

TEST(FitText, UnchangedSmallerOrShortened) {
  struct Case {
    const char* what;
    uint64_t label;
    unsigned room;
    kept_end keep;
    text_fit expected;
  };
  // 5000 units at 10 points are 50 points: 500 tenths.
  const Case cases[] = {
      {"exactly fits", 0, 500, kept_end::start, {100, 0, 10, false}},
      {"a tenth too wide", 0, 499, kept_end::start, {99, 0, 10, false}},
      {"fits at the smallest size", 0, 300, kept_end::start, {60, 0, 10, false}},
      // 299000 / 60 = 4983 units: the ellipsis and 7 glyphs.
      {"shortened at its end", 0, 299, kept_end::start, {60, 0, 7, true}},
      {"shortened at its start", 0, 299, kept_end::end, {60, 3, 10, true}},
      // The label is kept whole: 4983 - 1000 - 1000 leaves 5 glyphs.
      {"shortened after a label", 1000, 299, kept_end::start, {60, 0, 5, true}},
      {"label and text fit", 1000, 600, kept_end::start, {100, 0, 10, false}},
      {"label and text shrink", 1000, 599, kept_end::start, {99, 0, 10, false}},
      // No room for any of the text: the label and the ellipsis.
      {"no room", 1000, 100, kept_end::start, {60, 0, 0, true}},
      {"no room, end kept", 1000, 100, kept_end::end, {60, 10, 10, true}},
  };
  for (const Case& c : cases) {
    const text_fit fit = fit_text(c.label, ten_glyphs(), c.room, 100, c.keep);
    EXPECT_EQ(fit.size_tenths, c.expected.size_tenths) << c.what;
    EXPECT_EQ(fit.first_byte, c.expected.first_byte) << c.what;
    EXPECT_EQ(fit.end_byte, c.expected.end_byte) << c.what;
    EXPECT_EQ(fit.shortened, c.expected.shortened) << c.what;
  }
}

TEST(FitText, ATitleShrinksFromItsOwnSize) {
  // 8666 units at 18 points are 155.988 points, within 1560 tenths; one unit
  // more is not.
  const std::vector<text_glyph> fits = {{1, 8666}};
  EXPECT_EQ(fit_text(0, fits, 1560, 180, kept_end::start).size_tenths, 180u);
  const std::vector<text_glyph> wider = {{1, 8667}};
  EXPECT_EQ(fit_text(0, wider, 1560, 180, kept_end::start).size_tenths, 179u);
}

TEST(FitText, ShortensOnlyBetweenWholeGlyphs) {
  // Glyphs of several bytes (a character of a multi-byte set) stay whole.
  const std::vector<text_glyph> glyphs = {{2, 500}, {3, 500}, {1, 500}, {2, 500}, {2, 500},
                                          {2, 500}, {2, 500}, {2, 500}, {2, 500}, {2, 500}};
  // Room for the ellipsis and 7 glyphs, as above.
  text_fit fit = fit_text(0, glyphs, 299, 100, kept_end::start);
  EXPECT_EQ(fit.end_byte, 14u);
  fit = fit_text(0, glyphs, 299, 100, kept_end::end);
  EXPECT_EQ(fit.first_byte, 6u);
  EXPECT_EQ(fit.end_byte, 20u);
}

TEST(FitText, EmptyTextsFit) {
  EXPECT_EQ(fit_text(0, {}, 0, 100, kept_end::start).size_tenths, 100u);
  EXPECT_FALSE(fit_text(0, {}, 10, 180, kept_end::end).shortened);
}

}  // namespace
