// Page geometry: where body text may go on a page, and the one rule that
// decides where pages break. The body stream places lines by it and the
// statistics pass counts pages by it, so the page total always names pages
// that exist.
#pragma once

#include <cstdint>

#include "job/settings.h"

// The frame values of one orientation, in points.
struct page_frame {
  uint16_t left_margin;  // x at which every body line starts
  uint16_t top;          // top of the text area; first baseline is top - fontsize
  uint16_t bottom;       // a line is set on the page only if its baseline is above this
};
constexpr page_frame portrait_frame{78, 767, 90};
constexpr page_frame landscape_frame{42, 540, 75};

// Line step as a multiple of the font size.
constexpr double line_step_factor = 1.05;

// The geometry of the job being written, set by each prolog.
extern uint16_t left_margin;
extern uint16_t top;
extern uint16_t bottom;

const page_frame& frame_for(const print_options& options);
// Sets left_margin, top and bottom for the options' orientation.
void set_page_geometry(const print_options& options);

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
    if (current_y_ > bottom_) {
      crlf_flag_ = false;
      return false;
    }
    current_y_ = first_baseline_;
    crlf_flag_ = true;
    return true;
  }

  // A form feed (not dropped by -K) after the byte `previous` (-1 for none):
  // true when it starts a new page, false when it is absorbed because the
  // line end just before it has already started one.
  bool form_feed(int previous) {
    if ((previous == '\n' || previous == '\r') && crlf_flag_) return false;
    current_y_ = first_baseline_;
    return true;
  }

  float current_y() const { return current_y_; }

 private:
  float first_baseline_;
  double step_;
  uint16_t bottom_;
  float current_y_;
  bool crlf_flag_ = false;  // the most recent line end started a page
};
