// Text statistics.
//
// The page total is the number of pages the body prints: the first page, one
// more for each page break, less one when the text ends right at a break (the
// body begins a page only when a byte follows the break).
//
// With -W a line also ends where it wraps, so lines are followed character by
// character (a character of several bytes takes one column); without -W the
// pass counts bytes 64 at a time.
#include "source/statistics.h"

#include <cstring>
#include <string_view>

#include "layout/line_columns.h"
#include "layout/page_lines.h"
#include "platform/byte_scan.h"
#include "platform/text_stream.h"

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
      : kill_formfeeds_(opt.kill_formfeeds),
        wrap_(opt.wrap_lines),
        pages_(frame_for(opt), opt.fontsize),
        columns_(line_columns(opt, frame_for(opt)), opt.tab_width),
        decoder_(opt.charset),
        scanner_(opt.charset) {}

  void add_block(std::string_view block) {
    if (wrap_) {
      add_words(block);
      add_wrapped_block(block);
    } else {
      add_counted_block(block);
      scanner_.add_block(block);
    }
  }

  // Where the body stands right after the line end that ended the last block.
  line_boundary boundary_at(uint64_t raw_offset) const {
    return {raw_offset, pages_.line(), page_total_ - page_ended_};
  }

  // A page that has ended is counted when a later byte begins it; a text
  // that ends with a page break has no page after it.
  text_counts finish() {
    char_usage usage;
    if (wrap_) {
      decoder_.finish([this](char32_t c, unsigned char) { add_char(c); });
      usage = wrapped_usage_;
    } else {
      usage = scanner_.finish();
    }
    return {words_, lines_, page_total_ - page_ended_, usage};
  }

 private:
  // Counts one block of text, 64 bytes at a time: words where white space
  // ends, line ends all at once. Form feeds, which depend on the byte before
  // them, are taken one by one in order with the line ends around them.
  [[gnu::target_clones("popcnt", "default")]] void add_counted_block(std::string_view block) {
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

  // Words, byte by byte, where lines wrap.
  void add_words(std::string_view block) {
    for (char c : block) {
      const bool space = white_space::contains(c);
      words_ += !space && space_before_;
      space_before_ = space;
    }
  }

  // Lines and pages where lines wrap: every character in turn.
  void add_wrapped_block(std::string_view block) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(block.data());
    const size_t size = block.size();
    size_t i = 0;
    if (decoder_.pending()) {
      i = decoder_.resume(block, [this](char32_t c, unsigned char) { add_char(c); });
    }
    const bool decoding = decoder_.set() != char_set::raw;
    while (i < size) {
      const unsigned char c = bytes[i];
      if (decoding && c >= 0x80) {
        if (decoder_.set() != char_set::utf8) {
          add_char(decoder_.single_byte_char(c));
          ++i;
          continue;
        }
        const utf8_char u = decode_utf8(bytes + i, size - i, true);
        if (u.length == 0) {
          decoder_.keep(block.data() + i, block.data() + size);
          break;
        }
        add_char(u.code_point);
        i += u.length;
        continue;
      }
      const int before = i > 0 ? bytes[i - 1] : previous_;
      if (c == '\t') {
        if (columns_.full()) wrap();
        columns_.advance(columns_.tab_blanks());
        page_ended_ = false;
      } else if (c == '\n' || c == '\r' || c == '\f') {
        if (c != '\f') columns_.line_end();
        add_page_byte(static_cast<char>(c), before);
      } else {
        take_column();
      }
      ++i;
    }
    if (size > 0) previous_ = bytes[size - 1];
  }

  // A character beyond ASCII where lines wrap: one column, and its form.
  void add_char(char32_t c) {
    wrapped_usage_.add(forms_(c));
    take_column();
  }

  // One column for a printed character, the line wrapped first when full.
  void take_column() {
    if (columns_.full()) wrap();
    columns_.advance(1);
    page_ended_ = false;
  }

  // A full line continues on the next printed line, maybe on the next page;
  // the character that follows begins it.
  void wrap() {
    columns_.line_end();
    page_total_ += pages_.line_end();
  }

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
  const bool wrap_;            // lines wrap at the frame (-W)
  page_lines pages_;
  column_counter columns_;     // where lines wrap
  char_decoder decoder_;       // characters of several bytes, where lines wrap
  print_form_cache forms_;     // the forms of characters, where lines wrap
  char_usage wrapped_usage_;   // what the characters need, where lines wrap
  usage_scanner scanner_;      // what the characters need, elsewhere
  uint32_t words_ = 0;
  uint32_t lines_ = 0;
  uint32_t page_total_ = 1;    // pages begun, and one for each page break
  bool page_ended_ = false;    // the last byte handled ended a page
  uint64_t space_before_ = 1;  // 1 when the byte before is white space (or there is none)
  int previous_ = -1;          // the byte before; none at the start
};

}  // namespace

text_counts count_words_lines(text_input& stream, const print_options& opt,
                              std::vector<line_boundary>* boundaries, uint64_t spacing) {
  counter count(opt);
  if (!stream.is_file()) boundaries = nullptr;
  uint64_t next_boundary = spacing;
  for (std::string_view block = stream.next_block(); !block.empty();
       block = stream.next_block()) {
    if (boundaries && stream.raw_offset() >= next_boundary) {
      // The block up to its last line end, then the boundary there. The bytes
      // after that line end are as many in the file as in the text: no line
      // feed among them, so no carriage return was dropped before one.
      if (const void* lf = ::memrchr(block.data(), '\n', block.size())) {
        const size_t head = static_cast<size_t>(static_cast<const char*>(lf) - block.data()) + 1;
        count.add_block(block.substr(0, head));
        const uint64_t at = stream.raw_offset() - (block.size() - head);
        if (at < stream.size_at_open()) {
          boundaries->push_back(count.boundary_at(at));
          next_boundary = at + spacing;
        }
        block.remove_prefix(head);
        if (block.empty()) continue;
      }
    }
    count.add_block(block);
  }
  stream.rewind();
  return count.finish();
}

char_usage scan_characters(text_input& stream, const print_options& opt) {
  if (opt.charset == char_set::raw) return {};
  usage_scanner scanner(opt.charset);
  for (std::string_view block = stream.next_block(); !block.empty();
       block = stream.next_block()) {
    scanner.add_block(block);
  }
  stream.rewind();
  return scanner.finish();
}
