// Page breaks counted in lines. Every page starts from the same first baseline
// and steps down by the same amount, so the page rule of page_breaker fills every
// page with the same number of line ends. The body stream and the statistics
// pass, which meet a line end every few dozen bytes, count lines against that
// number instead of stepping a baseline at each one.
#pragma once

#include <cstdint>

#include "layout/geometry.h"

class page_lines {
 public:
  page_lines(const page_frame& frame, uint16_t fontsize)
      : per_page_(line_ends_per_page(frame, fontsize)) {}
  // Counting against a number of line ends per page found before.
  explicit page_lines(uint64_t per_page) : per_page_(per_page) {}

  // A line end: true when it completes the page, so that the next line starts
  // a new one.
  bool line_end() {
    if (++line_ == per_page_) {
      line_ = 0;
      return true;
    }
    return false;
  }

  // Several line ends in a row: the number of pages they complete.
  uint64_t line_ends(uint64_t count) {
    line_ += count;
    if (line_ < per_page_) return 0;
    const uint64_t completed = line_ / per_page_;
    line_ %= per_page_;
    return completed;
  }

  // A form feed (not dropped by -K) after the byte `previous` (-1 for none):
  // true when it starts a new page, false when it is absorbed because the line
  // end just before it has already started one.
  bool form_feed(int previous) {
    if ((previous == '\n' || previous == '\r') && line_ == 0) return false;
    line_ = 0;
    return true;
  }

  // Line ends since the current page began.
  uint64_t line() const { return line_; }
  // Line ends that fill a page.
  uint64_t per_page() const { return per_page_; }
  // Takes up counting where `line` line ends of the current page are behind.
  void start_at(uint64_t line) { line_ = line; }

 private:
  // Steps a page_breaker down one page. A page that never fills (a step of
  // zero) gives a count no text reaches.
  static uint64_t line_ends_per_page(const page_frame& frame, uint16_t fontsize) {
    page_breaker page(frame, fontsize);
    for (uint64_t n = 1; n <= frame.top; ++n) {
      if (page.line_end()) return n;
    }
    return UINT64_MAX;
  }

  uint64_t per_page_;
  uint64_t line_ = 0;
};
