// Line columns: where a printed line's characters stand, for tab stops and,
// with -W, for wrapping. Every character takes one column of 0.6 em
// (Courier's advance); with -W a line holds as many columns as fit between
// the left margin and the frame's right edge, and a character that would
// cross the edge begins the next printed line. The body stream and the
// statistics pass both follow this one rule, so the page total counts the
// lines that wrapping adds.
#pragma once

#include <algorithm>
#include <cstdint>

#include "layout/geometry.h"
#include "settings/settings.h"

// Columns of a printed line: with -W, the columns of 0.6 em that fit between
// the left margin and the frame's right edge (at least one); without -W, no
// limit.
inline uint64_t line_columns(const print_options& opt, const page_frame& frame) {
  if (!opt.wrap_lines) return UINT64_MAX;
  // (right - left) / (0.6 x size), in integers: 0.6 = 3/5.
  const uint64_t width = static_cast<uint64_t>(frame.right - frame.left_margin) * 5;
  return std::max<uint64_t>(1, width / (3u * opt.fontsize));
}

class column_counter {
 public:
  column_counter(uint64_t columns, uint16_t tab_width) : columns_(columns), tab_width_(tab_width) {}

  // Columns taken on the current printed line.
  uint64_t hpos() const { return hpos_; }
  // True when the line is full, so that the next character wraps first.
  bool full() const { return hpos_ >= columns_; }
  // Columns left on the line.
  uint64_t room() const { return columns_ - hpos_; }

  // The line ends (a line end, or a wrap): the next character is in column 0.
  void line_end() { hpos_ = 0; }
  // Characters placed on the current line, which has room for them.
  void advance(uint64_t n) { hpos_ += n; }

  // A tab on a line that is not full: its blanks, to the next tab stop or to
  // the frame's edge, whichever comes first.
  uint64_t tab_blanks() const {
    return std::min<uint64_t>(tab_width_ - hpos_ % tab_width_, columns_ - hpos_);
  }

  // n characters in a row from the current column: how many times the line
  // wraps among them (before the first, when the line is full), leaving the
  // column after the last.
  uint64_t wraps_in(uint64_t n) {
    if (n == 0) return 0;
    const uint64_t total = hpos_ + n;  // hpos_ is at most columns_
    if (total <= columns_) {
      hpos_ = total;
      return 0;
    }
    const uint64_t wraps = (total - 1) / columns_;
    hpos_ = total - wraps * columns_;
    return wraps;
  }

 private:
  uint64_t columns_;
  uint64_t tab_width_;
  uint64_t hpos_ = 0;
};
