// Text statistics.
//
// The page total is the number of pages the body prints: the first page, one
// more for each page break, less one when the text ends right at a break (the
// body begins a page only when a byte follows the break).
#include "source/statistics.h"

#include <string_view>

#include "platform/byte_scan.h"
#include "platform/text_stream.h"
#include "layout/page_lines.h"

namespace {

// White space ends words; every other byte makes them. A carriage return alone
// ends a line, as in the body.
using white_space = byte_set<'\t', '\n', '\v', '\f', '\r', ' '>;
using line_ends = byte_set<'\n', '\r'>;
using form_feeds = byte_set<'\f'>;

// How many bytes one counting step looks at.
constexpr unsigned step_width = scan_width64;

// Set bits of a mask, counted in registers (the processor's own count is not
// part of the baseline instruction set, and the library's stand-in is a call).
inline unsigned count_bits(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// The running counts of one pass.
class counter {
 public:
  explicit counter(const print_options& opt)
      : kill_formfeeds_(opt.kill_formfeeds), pages_(frame_for(opt), opt.fontsize) {}

  // Counts one block of text, 64 bytes at a time: words where white space
  // ends, line ends all at once. Form feeds, which depend on the byte before
  // them, are taken one by one in order with the line ends around them.
  [[gnu::target_clones("popcnt", "default")]] void add_block(std::string_view block) {
    const char* p = block.data();
    const char* const end = p + block.size();
    for (; end - p >= step_width; p += step_width) {
      const uint64_t space = white_space::mask64(p);
      words_ += count_bits(~space & ((space << 1) | space_before_));
      space_before_ = space >> (step_width - 1);
      if (form_feeds::mask64(p) != 0) {
        for (unsigned i = 0; i < step_width; ++i) {
          add_page_byte(p[i], i > 0 ? static_cast<unsigned char>(p[i - 1]) : previous_);
        }
      } else if (const uint64_t ends = line_ends::mask64(p); ends != 0) {
        const unsigned count = count_bits(ends);
        lines_ += count;
        page_total_ += static_cast<uint32_t>(pages_.line_ends(count));
        // The step's last byte ended a page only if it is the line end that
        // filled it.
        page_ended_ = (ends >> (step_width - 1)) != 0 && pages_.line() == 0;
      } else {
        page_ended_ = false;
      }
      previous_ = static_cast<unsigned char>(p[step_width - 1]);
    }
    for (; p < end; ++p) {
      const bool space = white_space::contains(*p);
      words_ += !space && space_before_;
      space_before_ = space;
      add_page_byte(*p, previous_);
      previous_ = static_cast<unsigned char>(*p);
    }
  }

  // A page that has ended is counted when a later byte begins it; a text
  // that ends with a page break has no page after it.
  text_counts counts() const { return {words_, lines_, page_total_ - page_ended_}; }

 private:
  // Any byte, after the byte `before` (-1 for none): counts it when it is a
  // line end or a form feed.
  void add_page_byte(char c, int before) {
    if (c == '\n' || c == '\r') {
      ++lines_;
      page_ended_ = pages_.line_end();
      page_total_ += page_ended_;
    } else if (c == '\f') {
      // A form feed that is dropped or absorbed leaves everything as it was.
      if (!kill_formfeeds_ && pages_.form_feed(before)) {
        ++page_total_;
        page_ended_ = true;
      }
    } else {
      page_ended_ = false;
    }
  }

  const bool kill_formfeeds_;
  page_lines pages_;
  uint32_t words_ = 0;
  uint32_t lines_ = 0;
  uint32_t page_total_ = 1;    // pages begun, and one for each page break
  bool page_ended_ = false;    // the last byte handled ended a page
  uint64_t space_before_ = 1;  // 1 when the byte before is white space (or there is none)
  int previous_ = -1;          // the byte before; none at the start
};

}  // namespace

text_counts count_words_lines(text_input& stream, const print_options& opt) {
  counter count(opt);
  for (std::string_view block = stream.next_block(); !block.empty();
       block = stream.next_block()) {
    count.add_block(block);
  }
  stream.rewind();
  return count.counts();
}
