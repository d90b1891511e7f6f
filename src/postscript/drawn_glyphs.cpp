// Drawn glyphs.
//
// Most box-drawing characters are made of arms that run from the cell's
// centre to the middle of one of its edges, each light, heavy or double.
// Light and heavy arms are bars from the edge to just past the centre, so
// corners and tees fill cleanly. Double arms are pairs of light strands; where
// they meet other arms each strand stops at the strand or line it joins, so
// that corners, tees and crosses show the open inner corners a double frame
// has. Dashed lines, arcs and diagonals, and the block elements, are drawn
// each by their own small rule.
#include "postscript/drawn_glyphs.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "text/characters.h"

namespace {

// Widths and distances in glyph units.
constexpr int light = 60;           // a light line
constexpr int heavy = 140;          // a heavy line
constexpr int strand_offset = 100;  // a double line's strands lie this far either side of the centre
constexpr int overshoot = 20;       // how far lines and fills reach past the cell's edges
constexpr int centre_x = drawn_cell_width / 2;
constexpr int centre_y = (drawn_cell_bottom + drawn_cell_top) / 2;  // 275
constexpr int left_edge = -overshoot;
constexpr int right_edge = drawn_cell_width + overshoot;
constexpr int bottom_edge = drawn_cell_bottom - overshoot;
constexpr int top_edge = drawn_cell_top + overshoot;
constexpr int cell_height = drawn_cell_top - drawn_cell_bottom;  // 1050

// The arms of the box-drawing characters made of arms, by code point from
// U+2500: up, right, down, left, each '.' (none), 'l' (light), 'h' (heavy)
// or 'd' (double); "*" for the characters drawn by a rule of their own. Read
// from the characters' names ("BOX DRAWINGS DOWN LIGHT AND RIGHT HEAVY").
constexpr std::string_view box_arms[128] = {
    ".l.l", ".h.h", "l.l.", "h.h.", "*",    "*",    "*",    "*",     // 2500 ─ ━ │ ┃ ┄ ┅ ┆ ┇
    "*",    "*",    "*",    "*",    ".ll.", ".hl.", ".lh.", ".hh.",  // 2508 ┈ ┉ ┊ ┋ ┌ ┍ ┎ ┏
    "..ll", "..lh", "..hl", "..hh", "ll..", "lh..", "hl..", "hh..",  // 2510 ┐ ┑ ┒ ┓ └ ┕ ┖ ┗
    "l..l", "l..h", "h..l", "h..h", "lll.", "lhl.", "hll.", "llh.",  // 2518 ┘ ┙ ┚ ┛ ├ ┝ ┞ ┟
    "hlh.", "hhl.", "lhh.", "hhh.", "l.ll", "l.lh", "h.ll", "l.hl",  // 2520 ┠ ┡ ┢ ┣ ┤ ┥ ┦ ┧
    "h.hl", "h.lh", "l.hh", "h.hh", ".lll", ".llh", ".hll", ".hlh",  // 2528 ┨ ┩ ┪ ┫ ┬ ┭ ┮ ┯
    ".lhl", ".lhh", ".hhl", ".hhh", "ll.l", "ll.h", "lh.l", "lh.h",  // 2530 ┰ ┱ ┲ ┳ ┴ ┵ ┶ ┷
    "hl.l", "hl.h", "hh.l", "hh.h", "llll", "lllh", "lhll", "lhlh",  // 2538 ┸ ┹ ┺ ┻ ┼ ┽ ┾ ┿
    "hlll", "llhl", "hlhl", "hllh", "hhll", "llhh", "lhhl", "hhlh",  // 2540 ╀ ╁ ╂ ╃ ╄ ╅ ╆ ╇
    "lhhh", "hlhh", "hhhl", "hhhh", "*",    "*",    "*",    "*",     // 2548 ╈ ╉ ╊ ╋ ╌ ╍ ╎ ╏
    ".d.d", "d.d.", ".dl.", ".ld.", ".dd.", "..ld", "..dl", "..dd",  // 2550 ═ ║ ╒ ╓ ╔ ╕ ╖ ╗
    "ld..", "dl..", "dd..", "l..d", "d..l", "d..d", "ldl.", "dld.",  // 2558 ╘ ╙ ╚ ╛ ╜ ╝ ╞ ╟
    "ddd.", "l.ld", "d.dl", "d.dd", ".dld", ".ldl", ".ddd", "ld.d",  // 2560 ╠ ╡ ╢ ╣ ╤ ╥ ╦ ╧
    "dl.l", "dd.d", "ldld", "dldl", "dddd", "*",    "*",    "*",     // 2568 ╨ ╩ ╪ ╫ ╬ ╭ ╮ ╯
    "*",    "*",    "*",    "*",    "...l", "l...", ".l..", "..l.",  // 2570 ╰ ╱ ╲ ╳ ╴ ╵ ╶ ╷
    "...h", "h...", ".h..", "..h.", ".h.l", "l.h.", ".l.h", "h.l.",  // 2578 ╸ ╹ ╺ ╻ ╼ ╽ ╾ ╿
};

enum arm : char { none = '.', thin = 'l', thick = 'h', twin = 'd' };

int weight(char a) { return a == thick ? heavy : a == none ? 0 : light; }

// A number as PostScript reads it: an integer, or up to two decimals.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Filled rectangles, collected and written as one rectfill.
class rects {
 public:
  void add(double x0, double y0, double x1, double y1) {
    boxes_.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
  }
  // A horizontal line of width w at y, from x0 to x1.
  void across(double y, double x0, double x1, double w = light) { add(x0, y - w / 2, x1, y + w / 2); }
  // A vertical line of width w at x, from y0 to y1.
  void upright(double x, double y0, double y1, double w = light) { add(x - w / 2, y0, x + w / 2, y1); }

  std::string text() const {
    if (boxes_.empty()) return "";
    std::string s = "[";
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const box& b = boxes_[i];
      if (i > 0) s += ' ';
      s += number(b.x0) + ' ' + number(b.y0) + ' ' + number(b.x1 - b.x0) + ' ' + number(b.y1 - b.y0);
    }
    return s + "] rectfill";
  }

 private:
  struct box {
    double x0, y0, x1, y1;
  };
  std::vector<box> boxes_;
};

// Light and heavy arms: bars from each edge to the centre, reaching past it
// by half the widest arm across them, so that corners and tees are filled.
void draw_single_arms(std::string_view a, rects& r) {
  const int up = weight(a[0]), right = weight(a[1]), down = weight(a[2]), left = weight(a[3]);
  const double past_across = std::max(up, down) / 2.0;     // horizontal arms reach this far past
  const double past_upright = std::max(left, right) / 2.0;  // vertical arms reach this far past
  if (right) r.across(centre_y, centre_x - past_across, right_edge, right);
  if (left) r.across(centre_y, left_edge, centre_x + past_across, left);
  if (up) r.upright(centre_x, centre_y - past_upright, top_edge, up);
  if (down) r.upright(centre_x, bottom_edge, centre_y + past_upright, down);
}

// Arms some of which are double (the others light). Each arm is drawn from
// its edge inwards to the point where it meets the arms across it.
void draw_double_arms(std::string_view a, rects& r) {
  const char up = a[0], right = a[1], down = a[2], left = a[3];
  const double d = strand_offset;
  const double half = light / 2.0;
  const bool upright_double = up == twin || down == twin;
  const bool across_double = left == twin || right == twin;

  // Horizontal arms: sign +1 for the right arm, -1 for the left.
  for (int sign : {+1, -1}) {
    const char arm = sign > 0 ? right : left;
    const char opposite = sign > 0 ? left : right;
    const double edge = sign > 0 ? right_edge : left_edge;
    if (arm == thin) {
      double end;
      if (opposite != none) {
        end = centre_x;  // runs through
      } else if (up == twin && down == twin) {
        end = centre_x + sign * d;  // stops at the near strand
      } else if (upright_double) {
        end = centre_x - sign * (d + half);  // caps both strands
      } else {
        end = centre_x - sign * half;
      }
      r.across(centre_y, end, edge);
    } else if (arm == twin) {
      // The upper strand meets the up arm, the lower one the down arm.
      for (int level : {+1, -1}) {
        const char meets = level > 0 ? up : down;
        const char across = level > 0 ? down : up;
        double end;
        if (meets == twin) {
          end = centre_x + sign * (d - half);  // an inner corner with the near strand
        } else if (meets == thin) {
          end = centre_x;
        } else if (opposite == twin) {
          end = centre_x;  // runs through to the other side
        } else if (across == twin) {
          end = centre_x - sign * (d + half);  // an outer corner with the far strand
        } else {
          end = centre_x - sign * half;  // a corner with the single line across
        }
        r.across(centre_y + level * d, end, edge);
      }
    }
  }
  // Vertical arms: sign +1 for the up arm, -1 for the down arm.
  for (int sign : {+1, -1}) {
    const char arm = sign > 0 ? up : down;
    const char opposite = sign > 0 ? down : up;
    const double edge = sign > 0 ? top_edge : bottom_edge;
    if (arm == thin) {
      double end;
      if (opposite != none) {
        end = centre_y;
      } else if (left == twin && right == twin) {
        end = centre_y + sign * d;
      } else if (across_double) {
        end = centre_y - sign * (d + half);
      } else {
        end = centre_y - sign * half;
      }
      r.upright(centre_x, end, edge);
    } else if (arm == twin) {
      // The right strand meets the right arm, the left one the left arm.
      for (int side : {+1, -1}) {
        const char meets = side > 0 ? right : left;
        const char across = side > 0 ? left : right;
        double end;
        if (meets == twin) {
          end = centre_y + sign * (d - half);
        } else if (meets == thin) {
          end = centre_y;
        } else if (opposite == twin) {
          end = centre_y;
        } else if (across == twin) {
          end = centre_y - sign * (d + half);
        } else {
          end = centre_y - sign * half;
        }
        r.upright(centre_x + side * d, end, edge);
      }
    }
  }
}

// Dashed lines: `count` dashes across (or up) the cell, each taking its share
// less a gap.
void draw_dashes(bool vertical, int count, int w, rects& r) {
  const double length = vertical ? cell_height : drawn_cell_width;
  const double share = length / count;
  const double gap = share * 0.4;
  for (int i = 0; i < count; ++i) {
    const double from = share * i + gap / 2;
    const double to = share * (i + 1) - gap / 2;
    if (vertical) {
      r.upright(centre_x, drawn_cell_bottom + from, drawn_cell_bottom + to, w);
    } else {
      r.across(centre_y, from, to, w);
    }
  }
}

// A light stroke along a path, with square ends cut flat at the path's ends.
std::string stroke(const std::string& path) {
  return std::to_string(light) + " setlinewidth 0 setlinecap 0 setlinejoin [] 0 setdash newpath " +
         path + " stroke";
}

// The four arcs: a quarter circle of radius half the cell's width, joining
// the middles of two edges.
std::string arc_path(char32_t c) {
  const int r = centre_x;
  const std::string cx = number(centre_x), cy = number(centre_y);
  switch (c) {
    case 0x256D:  // ╭ down and right
      return cx + ' ' + number(bottom_edge) + " moveto " + cx + ' ' + number(centre_y - r) +
             " lineto " + number(centre_x + r) + ' ' + number(centre_y - r) + ' ' + number(r) +
             " 180 90 arcn " + number(right_edge) + ' ' + cy + " lineto";
    case 0x256E:  // ╮ down and left
      return number(left_edge) + ' ' + cy + " moveto " + number(centre_x - r) + ' ' +
             number(centre_y - r) + ' ' + number(r) + " 90 0 arcn " + cx + ' ' +
             number(bottom_edge) + " lineto";
    case 0x256F:  // ╯ up and left
      return cx + ' ' + number(top_edge) + " moveto " + number(centre_x - r) + ' ' +
             number(centre_y + r) + ' ' + number(r) + " 0 270 arcn " + number(left_edge) + ' ' +
             cy + " lineto";
    default:  // ╰ up and right
      return cx + ' ' + number(top_edge) + " moveto " + number(centre_x + r) + ' ' +
             number(centre_y + r) + ' ' + number(r) + " 180 270 arc " + number(right_edge) + ' ' +
             cy + " lineto";
  }
}

// The box-drawing characters drawn by a rule of their own.
std::string special_box(char32_t c) {
  rects r;
  switch (c) {
    case 0x2504: draw_dashes(false, 3, light, r); break;  // ┄
    case 0x2505: draw_dashes(false, 3, heavy, r); break;  // ┅
    case 0x2506: draw_dashes(true, 3, light, r); break;   // ┆
    case 0x2507: draw_dashes(true, 3, heavy, r); break;   // ┇
    case 0x2508: draw_dashes(false, 4, light, r); break;  // ┈
    case 0x2509: draw_dashes(false, 4, heavy, r); break;  // ┉
    case 0x250A: draw_dashes(true, 4, light, r); break;   // ┊
    case 0x250B: draw_dashes(true, 4, heavy, r); break;   // ┋
    case 0x254C: draw_dashes(false, 2, light, r); break;  // ╌
    case 0x254D: draw_dashes(false, 2, heavy, r); break;  // ╍
    case 0x254E: draw_dashes(true, 2, light, r); break;   // ╎
    case 0x254F: draw_dashes(true, 2, heavy, r); break;   // ╏
    case 0x256D:
    case 0x256E:
    case 0x256F:
    case 0x2570:
      return stroke(arc_path(c));
    case 0x2571:  // ╱
      return stroke("0 " + number(drawn_cell_bottom) + " moveto " + number(drawn_cell_width) + ' ' +
                    number(drawn_cell_top) + " lineto");
    case 0x2572:  // ╲
      return stroke("0 " + number(drawn_cell_top) + " moveto " + number(drawn_cell_width) + ' ' +
                    number(drawn_cell_bottom) + " lineto");
    default:  // ╳
      return stroke("0 " + number(drawn_cell_bottom) + " moveto " + number(drawn_cell_width) + ' ' +
                    number(drawn_cell_top) + " lineto 0 " + number(drawn_cell_top) + " moveto " +
                    number(drawn_cell_width) + ' ' + number(drawn_cell_bottom) + " lineto");
  }
  return r.text();
}

// The block elements: fills of parts of the cell, and three shades of grey.
std::string block_element(char32_t c) {
  rects r;
  const double eighth_up = cell_height / 8.0;
  const double eighth_across = drawn_cell_width / 8.0;
  auto lower = [&](int eighths) {
    r.add(left_edge, bottom_edge, right_edge,
          eighths == 8 ? top_edge : drawn_cell_bottom + eighth_up * eighths);
  };
  auto left = [&](int eighths) {
    r.add(left_edge, bottom_edge, eighth_across * eighths, top_edge);
  };
  // Quadrants: upper left, upper right, lower left, lower right.
  auto quadrants = [&](bool ul, bool ur, bool ll, bool lr) {
    if (ul) r.add(left_edge, centre_y, centre_x, top_edge);
    if (ur) r.add(centre_x, centre_y, right_edge, top_edge);
    if (ll) r.add(left_edge, bottom_edge, centre_x, centre_y);
    if (lr) r.add(centre_x, bottom_edge, right_edge, centre_y);
  };
  auto shade = [&](const char* grey) {
    return std::string(grey) + " setgray " + number(left_edge) + ' ' + number(bottom_edge) + ' ' +
           number(right_edge - left_edge) + ' ' + number(top_edge - bottom_edge) + " rectfill";
  };
  switch (c) {
    case 0x2580: r.add(left_edge, centre_y, right_edge, top_edge); break;  // ▀
    case 0x2590: r.add(centre_x, bottom_edge, right_edge, top_edge); break;  // ▐
    case 0x2591: return shade(".75");  // ░ light shade: a quarter inked
    case 0x2592: return shade(".5");   // ▒
    case 0x2593: return shade(".25");  // ▓
    case 0x2594: r.add(left_edge, drawn_cell_top - eighth_up, right_edge, top_edge); break;  // ▔
    case 0x2595: r.add(drawn_cell_width - eighth_across, bottom_edge, right_edge, top_edge); break;
    case 0x2596: quadrants(false, false, true, false); break;  // ▖
    case 0x2597: quadrants(false, false, false, true); break;  // ▗
    case 0x2598: quadrants(true, false, false, false); break;  // ▘
    case 0x2599: quadrants(true, false, true, true); break;    // ▙
    case 0x259A: quadrants(true, false, false, true); break;   // ▚
    case 0x259B: quadrants(true, true, true, false); break;    // ▛
    case 0x259C: quadrants(true, true, false, true); break;    // ▜
    case 0x259D: quadrants(false, true, false, false); break;  // ▝
    case 0x259E: quadrants(false, true, true, false); break;   // ▞
    case 0x259F: quadrants(false, true, true, true); break;    // ▟
    default:
      if (c <= 0x2588) {
        lower(static_cast<int>(c - 0x2580));  // ▁ to █: lower eighths
      } else {
        left(static_cast<int>(0x2590 - c));  // ▉ to ▏: left eighths
      }
  }
  return r.text();
}

// The replacement mark: a question mark in a frame.
std::string replacement_mark() {
  return "50 setlinewidth 0 setlinecap 0 setlinejoin [] 0 setdash 75 -175 450 925 rectstroke "
         "60 setlinewidth newpath 300 495 130 165 -40 arcn 300 335 lineto 300 255 lineto stroke "
         "[270 90 60 70] rectfill";
}

}  // namespace

std::string drawn_glyph_name(uint8_t code) {
  if (code == replacement_code) return "uniFFFD";
  if (code < first_drawn_code) return "";
  char name[8];
  std::snprintf(name, sizeof name, "uni%04X",
                static_cast<unsigned>(first_drawn_char + (code - first_drawn_code)));
  return name;
}

std::string drawn_glyph_procedure(uint8_t code) {
  if (code == replacement_code) return replacement_mark();
  if (code < first_drawn_code) return "";
  const char32_t c = first_drawn_char + (code - first_drawn_code);
  if (c >= 0x2580) return block_element(c);
  const std::string_view arms = box_arms[c - first_drawn_char];
  if (arms == "*") return special_box(c);
  rects r;
  if (arms.find(twin) != std::string_view::npos) {
    draw_double_arms(arms, r);
  } else {
    draw_single_arms(arms, r);
  }
  return r.text();
}
