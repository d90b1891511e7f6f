// Page geometry of the job being written.
#include "postscript/geometry.h"

// Holds the current job's left margin, top and bottom, which set_page_geometry copies from the
// portrait or landscape frame that the options pick.
uint16_t left_margin = 0;
uint16_t top = 0;
uint16_t bottom = 0;

const page_frame& frame_for(const print_options& options) {
  return options.portrait ? portrait_frame : landscape_frame;
}

// Until this runs, all three values stay at zero.
void set_page_geometry(const print_options& options) {
  const page_frame& frame = frame_for(options);
  left_margin = frame.left_margin;
  top = frame.top;
  bottom = frame.bottom;
}
