// Page geometry per paper and orientation: the frame each layout gives the
// text, and how many lines a page of it holds at a font size, by the rule that
// the body and the statistics pass share.
#include "layout/geometry.h"

#include <gtest/gtest.h>

#include "layout/page_lines.h"
#include "settings/settings.h"

namespace {

// Line ends until page_lines says a page is complete.
unsigned lines_per_page(const page_frame& frame, uint16_t fontsize) {
  page_lines pages(frame, fontsize);
  for (unsigned n = 1; n < 10000; ++n) {
    if (pages.line_end()) return n;
  }
  return 0;
}

TEST(FrameFor, EachPaperAndOrientationHasItsFrame) {
  struct Case { paper_size paper; bool portrait; uint16_t left_margin, top, bottom; };
  const Case cases[] = {
      {paper_size::letter, true, 78, 767, 90},
      {paper_size::letter, false, 42, 540, 75},
      // 50 points taller, 17 narrower: the top edge keeps its distance from
      // the sheet's top edge, the bottom its distance from the bottom edge.
      {paper_size::a4, true, 78, 817, 90},
      {paper_size::a4, false, 42, 523, 75},
  };
  for (const Case& c : cases) {
    print_options options;
    options.paper = c.paper;
    options.portrait = c.portrait;
    const page_frame& frame = frame_for(options);
    EXPECT_EQ(frame.left_margin, c.left_margin);
    EXPECT_EQ(frame.top, c.top);
    EXPECT_EQ(frame.bottom, c.bottom);
  }
}

TEST(FrameFor, LinesPerPageFollowTheFrame) {
  struct Case { const page_frame& frame; uint16_t fontsize; unsigned lines; };
  const Case cases[] = {
      {portrait_frame, 10, 64},      {landscape_frame, 10, 44},
      // 807 - 10.5 k stays above 90 up to k = 68.
      {a4_portrait_frame, 10, 69},
      // 812 - 5.25 k stays above 90 up to k = 137.
      {a4_portrait_frame, 5, 138},
      // 802 - 15.75 k stays above 90 up to k = 45.
      {a4_portrait_frame, 15, 46},
      {a4_portrait_frame, 816, 1},
      // 513 - 10.5 k stays above 75 up to k = 41.
      {a4_landscape_frame, 10, 42},
      // 486 - 38.85 k stays above 75 up to k = 10.
      {a4_landscape_frame, 37, 11},
      {a4_landscape_frame, 522, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_per_page(c.frame, c.fontsize), c.lines)
        << c.frame.top << " top, " << c.fontsize << " pt";
  }
}

TEST(PaperSizeNamed, OnlyA4HasALayoutOfItsOwn) {
  EXPECT_EQ(paper_size_named("a4"), paper_size::a4);
  for (const char* name : {"letter", "legal", "a5", "a3", "", "A4", "b5x"}) {
    EXPECT_EQ(paper_size_named(name), paper_size::letter) << name;
  }
}

}  // namespace
