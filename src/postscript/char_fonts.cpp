// Fonts for characters beyond ASCII.
#include "postscript/char_fonts.h"

#include "platform/text_stream.h"
#include "postscript/drawn_glyphs.h"
#include "postscript/ps_text.h"
#include "text/glyph_table.h"

namespace {

// How many names of the Latin encoding go on one line of the prolog.
constexpr unsigned names_per_line = 16;

// The Latin encoding's names for codes 0x80 to 0xFF, and the procedure that
// makes a re-encoded copy of a font: "/NewName fontname zvrecode".
void write_latin_encoding(text_output& out) {
  out.write_plain("/zvlatin [");
  for (unsigned code = 0x80; code <= 0xFF; ++code) {
    if (code > 0x80) out.put((code - 0x80) % names_per_line == 0 ? '\n' : ' ');
    const latin_glyph* glyph = find_latin_glyph(latin_code_char(static_cast<uint8_t>(code)));
    out.put('/');
    const bool assigned = glyph && latin_code_char(static_cast<uint8_t>(code)) != 0;
    out.write(assigned ? glyph->name : std::string_view(".notdef"));
  }
  out.write(
      "] def\n"
      "/zvrecode {findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall\n"
      "/Encoding StandardEncoding 256 array copy dup 128 zvlatin putinterval def\n"
      "currentdict end definefont pop} bind def\n");
}

// The drawn font: a Type 3 font whose glyphs are drawn in glyph units of
// 1/1000 em; zvdraw gives it the current font's matrix (as a font of 1000
// units to the em has it), so that it takes the current font's size. Glyphs
// are drawn anew each time (setcharwidth, not cached), so that neighbours
// join exactly at any resolution.
void write_drawn_font(text_output& out, std::bitset<256> glyphs) {
  glyphs.set(replacement_code);
  out.write(
      "/ZvDrawn 8 dict dup begin /FontType 3 def /FontMatrix [.001 0 0 .001 0 0] def\n"
      "/FontBBox [-20 -270 620 820] def /Encoding 256 array def\n"
      "0 1 255 {Encoding exch /.notdef put} for\n");
  for (unsigned code = 0; code < 256; ++code) {
    if (!glyphs.test(code)) continue;
    out.write_plain("Encoding ");
    out.write_uint(code);
    out.write_plain(" /");
    out.write(drawn_glyph_name(static_cast<uint8_t>(code)));
    out.write(" put\n");
  }
  out.write_plain("/Glyphs ");
  out.write_uint(glyphs.count() + 1);
  out.write(" dict def Glyphs begin /.notdef {} def\n");
  for (unsigned code = 0; code < 256; ++code) {
    if (!glyphs.test(code)) continue;
    out.put('/');
    out.write(drawn_glyph_name(static_cast<uint8_t>(code)));
    out.write_plain(" {");
    out.write(drawn_glyph_procedure(static_cast<uint8_t>(code)));
    out.write("} def\n");
  }
  out.write(
      "end\n"
      "/BuildGlyph {600 0 setcharwidth exch /Glyphs get exch\n"
      "2 copy known not {pop /uniFFFD} if get exec} bind def\n"
      "/BuildChar {1 index /Encoding get exch get 1 index /BuildGlyph get exec} bind def\n"
      "end definefont pop\n"
      "/zvdraw {currentfont exch /ZvDrawn findfont\n"
      "1000 1000 matrix scale currentfont /FontMatrix get matrix concatmatrix makefont setfont\n"
      "show setfont} bind def\n");
}

}  // namespace

void write_char_definitions(text_output& out, const char_fonts& fonts) {
  if (fonts.latin_body || fonts.latin_title) write_latin_encoding(out);
  if (fonts.drawn.any()) write_drawn_font(out, fonts.drawn);
  if (fonts.centered_pieces) {
    // Shows the pieces once on no device to measure them, then centred.
    out.write(
        "/zvcenter {gsave nulldevice 0 0 moveto dup exec currentpoint pop grestore\n"
        "2 div neg 0 rmoveto exec} bind def\n");
  }
}

std::vector<text_glyph> shown_glyphs(std::string_view text, char_set set, bool latin, bool drawn) {
  std::vector<text_glyph> glyphs;
  glyphs.reserve(text.size());
  for_each_shown_char(text, set, latin, drawn, [&glyphs](const shown_char& c) {
    uint16_t width = drawn_cell_width;
    if (c.kind == shown_char::named) {
      width = latin_glyphs[c.glyph].helvetica_width;
    } else if (c.kind == shown_char::byte && c.code < 0x80) {
      width = helvetica_standard_widths[c.code];
    } else if (c.kind == shown_char::byte) {
      width = find_latin_glyph(latin_code_char(c.code))->helvetica_width;
    }
    glyphs.push_back({c.bytes, width});
  });
  return glyphs;
}

bool shows_as_one_string(std::string_view text, char_set set) {
  if (set == char_set::raw || is_ascii(text)) return true;
  bool one = true;
  for_each_shown_char(text, set, true, true,
                      [&one](const shown_char& c) { one = one && c.kind == shown_char::byte; });
  return one;
}

std::string_view glyph_name(uint16_t glyph) { return latin_glyphs[glyph].name; }

void write_shown_text(text_output& out, std::string_view text, char_set set, bool latin,
                      bool drawn) {
  if (set == char_set::raw || is_ascii(text)) {
    write_ps_string_text(out, text);
    return;
  }
  bool in_drawn = false;  // the open string is shown by zvdraw
  for_each_shown_char(text, set, latin, drawn, [&](const shown_char& c) {
    const bool to_drawn = c.kind == shown_char::drawn;
    if (to_drawn != in_drawn) {
      out.write_plain(in_drawn ? ") zvdraw (" : ") show (");
      in_drawn = to_drawn;
    }
    if (c.kind == shown_char::named) {
      out.write_plain(") show /");
      out.write_plain(glyph_name(c.glyph));
      out.write_plain(" glyphshow (");
      return;
    }
    // A byte of the font's string, or a code of the drawn font's: escaped alike.
    const char code = static_cast<char>(c.code);
    write_ps_string_text(out, std::string_view(&code, 1));
  });
  if (in_drawn) out.write_plain(") zvdraw (");
}
