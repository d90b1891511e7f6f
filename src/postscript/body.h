// Body text stream: copies a source's text into the job as PostScript strings,
// one `show` per string, placing lines and breaking pages, and ends the job
// with the end-of-job byte. Where lines go is decided by the page geometry;
// this file only writes it out.
#pragma once

#include <string>

#include "layout/geometry.h"
#include "postscript/char_fonts.h"
#include "settings/settings.h"

class text_input;
class text_output;

// The end-of-job byte (Ctrl-D) that closes every job.
constexpr char end_of_job = 0x04;

// Streams the whole of `in` into `out` as the body of the job whose prolog
// was just written, with lines placed on `frame` and tabs expanded to columns
// that `blank` (tab_width blanks) provides. The text is read in
// options.charset; `fonts` is what the prolog defined for it.
void send_ps_body(text_input& in, text_output& out, const print_options& options,
                  const page_frame& frame, const std::string& blank, const char_fonts& fonts);

// The tab blank string: tab_width blanks.
std::string make_blank(const print_options& options);
