// Page geometry: where body text may go on a page, and the one rule that
// decides where pages break. The body stream places lines by it and the
// statistics pass counts pages by it, so the page total always names pages
// that exist.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// The frame values of one layout, in points.
struct page_frame {
  uint16_t left_margin;  // x at which every body line starts
  uint16_t top;          // top of the text area; first baseline is top - fontsize
  uint16_t bottom;       // a line is set on the page only if its baseline is above this
  uint16_t right;        // the frame's right edge, where -W wraps lines
};
constexpr page_frame portrait_frame{78, 767, 90, 576};
constexpr page_frame landscape_frame{42, 540, 75, 756};
// A4 keeps Letter's distances from the sheet's edges: the frame's top stays 26
// points below the top edge, so portrait text gains the 50 points A4 is
// taller; landscape text, across the sheet, loses the 17 points it is narrower.
// The frame's right edge is 17 points further left in portrait (the sheet is
// narrower) and 50 further right in landscape (the sheet is longer).
constexpr page_frame a4_portrait_frame{78, 817, 90, 559};
constexpr page_frame a4_landscape_frame{42, 523, 75, 806};

// Line step as a multiple of the font size.
constexpr double line_step_factor = 1.05;

// The frame of the options' paper and orientation.
inline const page_frame& frame_for(const print_options& options) {
  if (options.paper == paper_size::a4) {
    return options.portrait ? a4_portrait_frame : a4_landscape_frame;
  }
  return options.portrait ? portrait_frame : landscape_frame;
}

// Where a text item of the title block stands, and the right edge of the cell
// it must stay inside, in points in the page's coordinates.
struct item_place {
  uint16_t x, y;        // start of the text's baseline
  uint16_t cell_right;  // the cell's right edge (a dividing line or the block's edge)
};

// The large title, centred in its cell.
struct title_place {
  uint16_t cell_left, cell_right;  // the cell's edges; the title's centre is halfway
  uint16_t y;                      // baseline
};

// The items of one title block. The counts stand in the counts cell; landscape
// shows no Chars item.
struct title_block_layout {
  item_place file, page, date, lines, words, chars, docnum, login, size, message;
  title_place title;
};

// Letter: the block is x 72-576 (portrait) or 36-756 (landscape). The message
// line runs below the block, as far as the block's right edge.
constexpr title_block_layout portrait_title_block{
    .file = {80, 33, 460},   .page = {462, 48, 576},  .date = {462, 33, 576},
    .lines = {224, 48, 302}, .words = {224, 63, 302}, .chars = {224, 78, 302},
    .docnum = {308, 78, 460}, .login = {462, 63, 576}, .size = {462, 78, 576},
    .message = {80, 20, 576}, .title = {302, 460, 51}};
constexpr title_block_layout landscape_title_block{
    .file = {193, 33, 530},  .page = {643, 56, 756},  .date = {533, 33, 640},
    .lines = {193, 49, 280}, .words = {193, 62, 280}, .chars = {193, 62, 280},
    .docnum = {283, 62, 460}, .login = {283, 49, 460}, .size = {643, 33, 756},
    .message = {50, 20, 756}, .title = {460, 640, 53}};
// A4 portrait: the block is x 72-559, 17 points narrower; the right column
// (Page, Date, Logname, Size) keeps its width, so its dividing line moves from
// 460 to 443 and the FILE, Doc # and title cells give up the 17 points.
constexpr title_block_layout a4_portrait_title_block{
    .file = {80, 33, 443},   .page = {445, 48, 559},  .date = {445, 33, 559},
    .lines = {224, 48, 302}, .words = {224, 63, 302}, .chars = {224, 78, 302},
    .docnum = {308, 78, 443}, .login = {445, 63, 559}, .size = {445, 78, 559},
    .message = {80, 20, 559}, .title = {302, 443, 51}};
// A4 landscape: the block is x 36-806, 50 points longer. The title cell takes
// them all (its right line moves from 640 to 690, with the Page and Size
// cells); below it, the Date cell takes 10, so that the widest date,
// "Date: 12/31/107 23:59:58" (113 points), fits, and the FILE cell 40.
constexpr title_block_layout a4_landscape_title_block{
    .file = {193, 33, 570},  .page = {693, 56, 806},  .date = {573, 33, 690},
    .lines = {193, 49, 280}, .words = {193, 62, 280}, .chars = {193, 62, 280},
    .docnum = {283, 62, 460}, .login = {283, 49, 460}, .size = {693, 33, 806},
    .message = {50, 20, 806}, .title = {460, 690, 53}};

// The title block of the options' paper and orientation.
inline const title_block_layout& title_block_for(const print_options& options) {
  if (options.paper == paper_size::a4) {
    return options.portrait ? a4_portrait_title_block : a4_landscape_title_block;
  }
  return options.portrait ? portrait_title_block : landscape_title_block;
}

// The A4 sheet, in points, as an A4 job's comments name it (a Letter job's
// header names no sheet).
struct sheet_size {
  const char* name;
  uint16_t width, height;
};
constexpr sheet_size a4_sheet{"A4", 595, 842};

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
