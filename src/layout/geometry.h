// Page geometry: where body text may go on a page, and the one rule that
// decides where pages break. The body stream places lines by it and the
// statistics pass counts pages by it, so the page total always names pages
// that exist.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// The frame values of one orientation, in points.
struct page_frame {
  uint16_t left_margin;  // x at which every body line starts
  uint16_t top;          // top of the text area; first baseline is top - fontsize
  uint16_t bottom;       // a line is set on the page only if its baseline is above this
  uint16_t right;        // the frame's right edge, where -W wraps lines
};
constexpr page_frame portrait_frame{78, 767, 90, 576};
constexpr page_frame landscape_frame{42, 540, 75, 756};

// Line step as a multiple of the font size.
constexpr double line_step_factor = 1.05;

// The frame of the options' orientation.
inline const page_frame& frame_for(const print_options& options) {
  return options.portrait ? portrait_frame : landscape_frame;
}

// Steps the baseline down the page line by line, in single precision as the
// printed job does, and says where pages break.
class page_breaker {
 public:
  page_breaker(const page_frame& frame, uint16_t fontsize)
      : first_baseline_(static_cast<uint16_t>(frame.top - fontsize)),
        step_(static_cast<double>(fontsize) * line_step_factor),
        bottom_(frame.bottom),
        current_y_(first_baseline_) {}

  // A line end: moves down one line. True when the next line does not fit,
  // so that this line end starts a new page.
  bool line_end() {
    current_y_ = static_cast<float>(static_cast<double>(current_y_) - step_);
    if (current_y_ > bottom_) return false;
    current_y_ = first_baseline_;
    return true;
  }


  float current_y() const { return current_y_; }

 private:
  float first_baseline_;
  double step_;
  uint16_t bottom_;
  float current_y_;
};
