// Drawn glyphs: the box-drawing characters (U+2500 to U+257F), the block
// elements (U+2580 to U+259F) and the replacement mark, each drawn as lines
// and fills in a character cell, as PostScript procedures for a Type 3 font.
//
// The cell is 600 units wide (Courier's advance, one column) and 1050 units
// high (the line step of 1.05 em), from 250 below the baseline to 800 above,
// in units of 1/1000 em. Lines run to the cell's edges and a little past
// them, so that neighbouring cells, beside and above or below, join without
// a seam.
#pragma once

#include <cstdint>
#include <string>

// Cell geometry in glyph units (1/1000 em).
constexpr int drawn_cell_width = 600;
constexpr int drawn_cell_bottom = -250;
constexpr int drawn_cell_top = 800;

// The glyph name of a drawn-font code: "uniFFFD" for the replacement mark,
// "uni2500" to "uni259F" for 0x60 to 0xFF. Empty for any other code.
std::string drawn_glyph_name(uint8_t code);

// The PostScript that draws the glyph of a drawn-font code in its cell (in
// glyph units, the current point ignored), without braces. Empty for a code
// with no glyph.
std::string drawn_glyph_procedure(uint8_t code);
