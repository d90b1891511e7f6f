// Fonts for characters beyond ASCII: what a job defines in its prolog so
// that each character prints as itself on any PostScript printer, with the
// printer's own fonts, and how a text is written with them.
//
// - The Latin re-encoding: a copy of a font (the body font, or Helvetica for
//   the title block) whose codes 0x80 to 0xFF show the Windows-1252 and
//   Latin-1 characters; codes 0x00 to 0x7F stay as the font has them, so
//   ASCII prints exactly as before.
// - Glyphs by name: the rest of the standard Latin set, shown with glyphshow.
// - The drawn font: a Type 3 font of box-drawing characters, block elements
//   and the replacement mark, drawn in the cell of the current font's size,
//   and shown by the procedure zvdraw.
// Nothing is defined for a job that does not need it: a job of ASCII text is
// byte for byte what it was before character sets.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "postscript/title_fit.h"
#include "settings/settings.h"
#include "text/characters.h"

class text_output;

// The names a job defines: the two re-encoded fonts, and the procedure that
// shows a title in pieces centred ({pieces} zvcenter). The drawn font's are
// ZvDrawn and zvdraw, which shows a string of its codes: "(codes) zvdraw".
constexpr std::string_view latin_body_font = "ZvLatinBody";
constexpr std::string_view latin_title_font = "ZvLatinHelvetica";
constexpr std::string_view center_pieces = "zvcenter";

// What one job defines for characters beyond ASCII.
struct char_fonts {
  bool latin_body = false;    // the body font re-encoded, as ZvLatinBody
  bool latin_title = false;   // Helvetica re-encoded for the title block
  std::bitset<256> drawn;     // the drawn font's glyphs; none: no drawn font
  bool centered_pieces = false;  // zvcenter, for a title shown in several pieces

  bool any() const { return latin_body || latin_title || drawn.any() || centered_pieces; }
  bool operator==(const char_fonts&) const = default;
};

// Writes the definitions `fonts` asks for but the re-encoded fonts
// themselves: the Latin encoding and the procedure that re-encodes a font
// ("/NewName fontname zvrecode"), the drawn font with zvdraw, and zvcenter.
// The drawn font always holds the replacement mark.
void write_char_definitions(text_output& out, const char_fonts& fonts);

// One character of a text as a job shows it.
struct shown_char {
  enum kind_t : uint8_t {
    byte,   // `code` inside the current string (ASCII, or Latin in a re-encoded font)
    named,  // the glyph latin_glyphs[glyph], by name
    drawn,  // `code` of the drawn font
  } kind;
  uint8_t code;
  uint16_t glyph;
  uint8_t bytes;  // how many bytes of the text it takes
};

// Calls on_char(shown_char) for each character of a title-block text as the
// job shows it in `set`, with `latin` true when its font is re-encoded and
// `drawn` true when the job has the drawn font: a character whose form the
// job lacks shows as "?". In raw every byte stands for itself.
template <class OnChar>
void for_each_shown_char(std::string_view text, char_set set, bool latin, bool drawn,
                         OnChar&& on_char) {
  if (set == char_set::raw) {
    for (char c : text) on_char(shown_char{shown_char::byte, static_cast<uint8_t>(c), 0, 1});
    return;
  }
  for_each_char(text, set, [&](const unsigned char*, size_t length, char32_t code_point) {
    const auto bytes = static_cast<uint8_t>(length);
    if (code_point < 0x80) {
      on_char(shown_char{shown_char::byte, static_cast<uint8_t>(code_point), 0, bytes});
      return;
    }
    const printed_char p = print_form(code_point);
    if (p.form == char_form::named) {
      on_char(shown_char{shown_char::named, 0, p.glyph, bytes});
    } else if (p.form == char_form::latin && latin) {
      on_char(shown_char{shown_char::byte, p.code, 0, bytes});
    } else if (p.form == char_form::drawn && drawn) {
      on_char(shown_char{shown_char::drawn, p.code, 0, bytes});
    } else {
      on_char(shown_char{shown_char::byte, '?', 0, bytes});
    }
  });
}

// The glyphs of a title-block text in `set` (not raw) as the job shows it,
// with their Helvetica widths, for fitting it to its cell: an ASCII byte as
// the font's own encoding draws it, a Latin or named character as its glyph,
// a drawn character as its cell of 0.6 em.
std::vector<text_glyph> shown_glyphs(std::string_view text, char_set set, bool latin, bool drawn);

// True when a text shows as one string: every character a byte.
bool shows_as_one_string(std::string_view text, char_set set);

// Writes a title-block text in `set` where a string is open and will be
// closed by ") show": its bytes escaped, and where a character is shown by
// name or drawn, the string closed, that character shown and a new string
// opened. `latin` and `drawn` as for for_each_shown_char.
void write_shown_text(text_output& out, std::string_view text, char_set set, bool latin,
                      bool drawn);

// The glyph name that glyphshow takes for a named character.
std::string_view glyph_name(uint16_t glyph);
