// Body text stream: copies a source's text into the job as PostScript strings,
// one `show` per string, placing lines and breaking pages, and ends the job
// with the end-of-job byte. Where lines go is decided by the page geometry;
// this file only writes it out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "layout/page_lines.h"
#include "postscript/char_fonts.h"
#include "settings/settings.h"
#include "source/statistics.h"
#include "text/characters.h"

class text_input;
class text_output;

// The end-of-job byte (Ctrl-D) that closes every job.
constexpr char end_of_job = 0x04;

// What every job of a run in the same layout writes its body with: the line
// ends per page, a tab's blanks by column, and the texts that end a line and
// place the next, one for each line of a page, made as a body first needs
// them.
class body_texts {
 public:
  struct line_end {
    char bytes[48];
    size_t size;
  };
  // A tab's blanks by column, for lines of up to this many columns.
  using tab_table = std::array<uint16_t, 256>;

  body_texts(const page_frame& frame, uint16_t fontsize)
      : frame_(frame),
        fontsize_(fontsize),
        per_page_(page_lines(frame, fontsize).per_page()),
        layout_(frame, fontsize) {}

  bool made_for(const page_frame& frame, uint16_t fontsize) const {
    return frame.left_margin == frame_.left_margin && frame.top == frame_.top &&
           frame.bottom == frame_.bottom && fontsize == fontsize_;
  }
  // Line ends that fill a page.
  uint64_t per_page() const { return per_page_; }
  // The text that ends the `line`-th line of a page (from 1).
  const line_end& line_end_at(uint64_t line) {
    if (line_ends_.size() < line) make(line);
    return line_ends_[line - 1];
  }
  // The blanks a tab writes in each column, for stops `tab_width` apart.
  const tab_table& tab_blanks(uint16_t tab_width);
  // The printed forms of the characters beyond ASCII met so far.
  print_form_cache& forms() { return forms_; }
  // In Latin-1 or code page 437, the printed form of each byte from 0x80.
  using byte_forms = std::array<printed_char, 128>;
  const byte_forms& high_forms(char_set set);

 private:
  void make(uint64_t line);

  page_frame frame_;
  uint16_t fontsize_;
  uint64_t per_page_;
  uint16_t tab_width_ = 0;  // what tab_blanks_ was made for; 0 when not yet
  tab_table tab_blanks_;
  print_form_cache forms_;
  char_set high_forms_set_ = char_set::raw;  // what high_forms_ was made for; raw when not yet
  byte_forms high_forms_;
  page_breaker layout_;  // steps down the page as texts are made
  std::vector<line_end> line_ends_;
};

// Streams the whole of `in` into `out` as the body of the job whose prolog
// was just written, with lines placed on `frame` and tabs expanded to columns
// that `blank` (tab_width blanks) provides. The text is read in
// options.charset; `fonts` is what the prolog defined for it. `texts`, when
// given, keeps the line-end texts for the run's next jobs.
void send_ps_body(text_input& in, text_output& out, const print_options& options,
                  const page_frame& frame, const std::string& blank, const char_fonts& fonts,
                  body_texts* texts = nullptr);

// A text is written in parts of at least this many bytes of the source each
// (a part ends at the first line end the counting pass meets after that
// many: about 128 KB with its reads of 64 KB, the output of which a thread
// can hold while the other writes); a text of less than two parts is written
// in one piece, a large one in at most body_parts_at_most parts (their
// boundaries are kept in memory).
constexpr uint64_t body_part_bytes = 96 * 1024;
constexpr uint64_t body_parts_at_most = 4096;

// What writing a body in parts came to.
struct parted_body {
  bool read_failed = false;  // the source could not be read to the end
  bool in_parts = false;     // two threads wrote the parts (else one wrote all)
  bool went_on = false;      // a part did not end at its boundary; the rest followed it
};

// Writes the same bytes as send_ps_body, for a file whose statistics pass
// found `boundaries`: the parts of the text between them are formatted by two
// threads side by side, each part from the place its boundary gives, and
// written in order by the calling thread. Where the text no longer matches
// the boundaries, formatting goes on from where it stands instead.
parted_body send_ps_body_in_parts(text_input& in, text_output& out, const print_options& options,
                                  const page_frame& frame, const std::string& blank,
                                  const char_fonts& fonts,
                                  const std::vector<line_boundary>& boundaries);

// The tab blank string: tab_width blanks.
std::string make_blank(const print_options& options);
