// Drawn glyphs: the names and the drawing of box-drawing characters, block
// elements and the replacement mark, and how a title-block text is written
// and measured in its character set.
#include "postscript/drawn_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_stream.h"
#include "postscript/char_fonts.h"

namespace {

TEST(DrawnGlyphName, ByCode) {
  EXPECT_EQ(drawn_glyph_name(0x3F), "uniFFFD");
  EXPECT_EQ(drawn_glyph_name(0x60), "uni2500");
  EXPECT_EQ(drawn_glyph_name(0xB4), "uni2554");
  EXPECT_EQ(drawn_glyph_name(0xFF), "uni259F");
  EXPECT_EQ(drawn_glyph_name(0x40), "");
  EXPECT_EQ(drawn_glyph_name(0x20), "");
}

TEST(DrawnGlyphProcedure, DrawsInTheCell) {
  // The cell is x 0 to 600 and y -250 to 800 (its centre at 300, 275); lines
  // reach 20 past its edges. Light lines are 60 wide, heavy 140, the strands
  // of a double line 100 either side of the centre.
  struct Case {
    unsigned code;
    const char* what;
    std::string procedure;
  };
  const Case cases[] = {
      {0x60, "─ two light arms meet at the centre", "[300 245 320 60 -20 245 320 60] rectfill"},
      {0x62, "│", "[270 275 60 545 270 -270 60 545] rectfill"},
      {0x6C, "┌ arms reach past the centre to fill the corner",
       "[270 245 350 60 270 -270 60 575] rectfill"},
      {0x61, "━ heavy", "[300 205 320 140 -20 205 320 140] rectfill"},
      {0xB0, "═ two strands across",
       "[300 345 320 60 300 145 320 60 -20 345 320 60 -20 145 320 60] rectfill"},
      {0xB4, "╔ an outer and an inner corner",
       "[170 345 450 60 370 145 250 60 370 -270 60 475 170 -270 60 675] rectfill"},
      {0xE8, "█ the whole cell", "[-20 -270 640 1090] rectfill"},
      {0xEC, "▌ the left half", "[-20 -270 320 1090] rectfill"},
      {0xE4, "▄ the lower half", "[-20 -270 640 545] rectfill"},
      {0xF1, "░ a quarter inked", ".75 setgray -20 -270 640 1090 rectfill"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawn_glyph_procedure(static_cast<uint8_t>(c.code)), c.procedure) << c.what;
  }
  EXPECT_NE(drawn_glyph_procedure(0x3F).find("rectstroke"), std::string::npos);
  EXPECT_EQ(drawn_glyph_procedure(0x41), "");
  // Every box-drawing character and block element has a drawing.
  for (unsigned code = 0x60; code <= 0xFF; ++code) {
    EXPECT_NE(drawn_glyph_procedure(static_cast<uint8_t>(code)), "") << code;
  }
}

std::string shown(std::string_view text, char_set set, bool latin = true, bool drawn = true) {
  std::string written;
  text_output out;
  out.capture(&written);
  write_shown_text(out, text, set, latin, drawn);
  out.flush();
  return written;
}

TEST(WriteShownText, WritesEachCharacterInItsForm) {
  struct Case {
    std::string text;
    char_set set;
    std::string written;
  };
  const Case cases[] = {
      {"a(b)\\c", char_set::utf8, "a\\(b\\)\\\\c"},
      {"tab\there\x04", char_set::utf8, "tab\\011here\\004"},
      {"Caf\xC3\xA9", char_set::utf8, "Caf\xE9"},
      {"S\xC5\x82y", char_set::utf8, "S) show /lslash glyphshow (y"},
      {"a\xE2\x94\x80\xE2\x94\x80" "b", char_set::utf8, "a) show (``) zvdraw (b"},
      {"\xD0\x96", char_set::utf8, ") show (?) zvdraw ("},
      {"\xE2\x94\x9F", char_set::utf8, ") show (\\177) zvdraw ("},
      {"caf\xE9", char_set::latin1, "caf\xE9"},
      {"\x82\xCD", char_set::cp437, "\xE9) show (\xB0) zvdraw ("},
      {"Caf\xC3\xA9\xE2\x94\x80", char_set::raw, "Caf\xC3\xA9\xE2\x94\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.text, c.set), c.written) << testing::PrintToString(c.text);
  }
  // Without the fonts the job does not define: "?".
  EXPECT_EQ(shown("Caf\xC3\xA9\xE2\x94\x80", char_set::utf8, false, false), "Caf??");
}

TEST(ShownGlyphs, HelveticaWidthsByCharacter) {
  struct Case {
    std::string text;
    char_set set;
    std::vector<std::pair<uint32_t, uint16_t>> glyphs;  // bytes, width
  };
  const Case cases[] = {
      // quoteright and quoteleft, as the font's own encoding has them.
      {"A'`", char_set::utf8, {{1, 667}, {1, 222}, {1, 222}}},
      {"\xC3\x84\xE2\x80\xA6", char_set::utf8, {{2, 667}, {3, 1000}}},  // Adieresis, ellipsis
      {"\xC5\x82", char_set::utf8, {{2, 222}}},                          // lslash
      {"\xE2\x94\x80\xF0\x9F\x98\x80", char_set::utf8, {{3, 600}, {4, 600}}},
      {"\xE2\x82", char_set::utf8, {{1, 556}, {1, 222}}},  // acircumflex, quotesinglbase
      {"\xE9\x81", char_set::latin1, {{1, 556}, {1, 600}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint32_t, uint16_t>> got;
    for (const text_glyph& g : shown_glyphs(c.text, c.set, true, true)) {
      got.push_back({g.bytes, g.width});
    }
    EXPECT_EQ(got, c.glyphs) << testing::PrintToString(c.text);
  }
}

}  // namespace
