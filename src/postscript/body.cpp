// Body text stream.
//
// The source arrives in blocks, looked at 64 bytes at a time: the few bytes that
// need handling (tab, line end, form feed, the three escaped ones and the other
// control bytes) are found all at once and taken one by one, and the runs of
// plain bytes between them are copied into the output in one move each.
// The texts that end a line differ only by the line's place on the page, so
// each is formatted once per file and copied from then on.
//
// Every page is a page section of its own: a page break ends the page, and the
// next one is begun (its "%%Page:" comment, its number, Pagesetup) only when a
// later byte of the source is handled at all. So a text that ends at the foot
// of a page, or with a form feed, prints no empty last page.
#include "postscript/body.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "layout/geometry.h"
#include "layout/page_lines.h"
#include "platform/byte_scan.h"
#include "platform/text_stream.h"
#include "postscript/ps_text.h"

namespace {

// A string is closed once it holds this many units (a byte written as itself
// counts one, a byte escaped with a backslash two, a control byte written in
// octal four; tab blanks count nothing).
constexpr unsigned split_units = 100;

// The bytes the body must look at: the control bytes (tab, line end and form
// feed among them) and the three that take a backslash. Every other byte is
// copied as it is.
using special_bytes = controls_and<'(', ')', '\\'>;

constexpr output_text show_line_end(") show\n");
constexpr output_text end_page("showpage\n");
constexpr output_text form_feed_page(") show\nshowpage\n");
constexpr output_text split_string(") show\n(");
constexpr output_text closing_page(") show showpage\n");
constexpr output_text moveto_end(" moveto\n(");

// The text of a line end that keeps the next line on the page: the string
// closed, then the next line's moveto. It is at most 32 bytes (a margin of at
// most five digits, a baseline below 65536 with two decimals), and sits in a
// slot of fixed size so that it is copied in one move.
struct line_end_text {
  static constexpr size_t longest = show_line_end.size + 5 + 1 + 8 + moveto_end.size;
  char bytes[48];
  size_t size;
};
static_assert(line_end_text::longest <= sizeof line_end_text{}.bytes);

// Room claimed in the output for one chunk of the block loop: each of its bytes
// writes at most a fixed text (a line-end slot, a page break, an escape with a
// split) or tab blanks up to inline_tab_blanks, and the last plain copy may
// overshoot by a chunk. The beginning of a page is written apart, with room of
// its own.
constexpr size_t widest_per_byte = 56;
constexpr size_t inline_tab_blanks = widest_per_byte;

class body_writer {
 public:
  body_writer(text_output& out, const print_options& options, const page_frame& frame,
              const std::string& blank)
      : out_(out),
        left_margin_(frame.left_margin),
        kill_formfeeds_(options.kill_formfeeds),
        quick_mode_(options.quick_mode),
        blank_(blank),
        tab_width_(options.tab_width),
        pages_(frame, options.fontsize),
        layout_(frame, options.fontsize) {
    for (size_t column = 0; column < tab_blanks_at_.size(); ++column) {
      tab_blanks_at_[column] = static_cast<uint16_t>(tab_width_ - column % tab_width_);
    }
  }

  // The first page, begun before any byte of the source.
  void open() {
    write_page_beginning(++pages_begun_);
    page_open_ = true;
  }

  // Ends the last page, if it has begun, and the job.
  void close() {
    if (page_open_) out_.write_plain(closing_page.view());
    out_.write_plain("%%Trailer");
    out_.write_line_end();
    if (quick_mode_) {
      out_.write_plain("%%Pages: ");
      out_.write_uint(pages_begun_);
      out_.write_line_end();
    }
    out_.write_plain("%%EOF");
    out_.write_line_end();
    out_.put(end_of_job);
  }

  // Writes one block of the source's text.
  void write_block(std::string_view block) {
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    const char* plain = begin;  // the first byte not yet written
    // The loop's state lives in locals: the bytes it stores into the output
    // can then not be taken to change it.
    state st{char_count_, hpos_, pages_, page_open_};
    for (const char* chunk = begin; chunk < end; chunk += chunk_width) {
      const size_t width = std::min<size_t>(chunk_width, end - chunk);
      char* to = out_.claim(chunk_room);
      // Each special byte of the chunk in turn: the plain bytes before it,
      // then the byte itself.
      for (uint64_t specials = chunk_specials(chunk, width); specials != 0;
           specials &= specials - 1) {
        const char* const special = chunk + std::countr_zero(specials);
        to = copy_plain(to, plain, static_cast<size_t>(special - plain), end, st);
        to = handle_special(
            to, *special,
            special == begin ? previous_ : static_cast<unsigned char>(special[-1]), st);
        plain = special + 1;
      }
      to = copy_plain(to, plain, static_cast<size_t>(chunk + width - plain), end, st);
      out_.commit(to);
      plain = chunk + width;
    }
    char_count_ = st.char_count;
    hpos_ = st.hpos;
    pages_ = st.pages;
    page_open_ = st.page_open;
    if (!block.empty()) previous_ = static_cast<unsigned char>(block.back());
  }

 private:
  // How many bytes one step of the block loop looks at.
  static constexpr size_t chunk_width = scan_width64;
  static constexpr size_t chunk_room = chunk_width * (widest_per_byte + 1) + chunk_width;

  struct state {
    unsigned char_count;  // units in the open string
    uint64_t hpos;        // printed columns since the line began
    page_lines pages;
    bool page_open;       // the current page has begun and not yet ended
  };

  // Bit i set when chunk[i] is a special byte, for the first `width` bytes.
  static uint64_t chunk_specials(const char* chunk, size_t width) {
    if (width == chunk_width) return special_bytes::mask64(chunk);
    uint64_t bits = 0;
    for (size_t i = 0; i < width; ++i) bits |= uint64_t{special_bytes::contains(chunk[i])} << i;
    return bits;
  }

  // Fixed bytes, already as the output takes them.
  static char* put(char* to, std::string_view bytes) {
    std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
  }

  // Writes the n plain bytes from p on (at most a chunk's worth), closing the
  // string when it fills; `end` is the end of the readable bytes.
  char* copy_plain(char* to, const char* p, size_t n, const char* end, state& st) {
    if (n > 0 && !st.page_open) to = begin_page(to, st);
    while (n > 0) {
      const size_t take = std::min<size_t>(n, split_units - st.char_count);
      if (take <= chunk_width && static_cast<size_t>(end - p) >= chunk_width) {
        std::memcpy(to, p, chunk_width);  // a whole chunk copied, `take` of it kept
      } else {
        std::memcpy(to, p, take);
      }
      to += take;
      st.char_count += static_cast<unsigned>(take);
      st.hpos += take;
      p += take;
      n -= take;
      if (st.char_count == split_units) {
        st.char_count = 0;
        to = put(to, split_string.view());
      }
    }
    return to;
  }

  char* handle_special(char* to, char c, int previous, state& st) {
    if (c == '\f') {
      // A form feed that is dropped or absorbed is not handled at all.
      if (kill_formfeeds_ || !st.pages.form_feed(previous)) return to;
      if (!st.page_open) to = begin_page(to, st);
      st.char_count = 1;
      st.page_open = false;
      return put(to, form_feed_page.view());
    }
    if (!st.page_open) to = begin_page(to, st);
    switch (c) {
      case '\t': {
        const size_t spaces = st.hpos < tab_blanks_at_.size() ? tab_blanks_at_[st.hpos]
                                                              : tab_width_ - st.hpos % tab_width_;
        const std::string_view blanks = std::string_view(blank_).substr(tab_width_ - spaces);
        st.hpos += spaces;
        if (spaces <= inline_tab_blanks) return put(to, blanks);
        out_.commit(to);
        write(blanks);
        return out_.claim(chunk_room);
      }
      case '\n':
      case '\r':
        st.char_count = 1;
        st.hpos = 0;
        if (st.pages.line_end()) {
          st.page_open = false;
          to = put(to, show_line_end.view());
          return put(to, end_page.view());
        }
        return put_line_end_text(to, st.pages.line());
      case '(':
      case ')':
      case '\\':
        to[0] = '\\';
        to[1] = c;
        return count_escape(to + 2, 2, st);
      default:  // any other control byte
        return count_escape(put_octal_escape(to, c), 4, st);
    }
  }

  // After an escaped byte of `units` units: one printed column, and the string
  // closed when it is full.
  static char* count_escape(char* to, unsigned units, state& st) {
    st.char_count += units;
    st.hpos += 1;
    if (st.char_count >= split_units) {
      st.char_count = 0;
      to = put(to, split_string.view());
    }
    return to;
  }

  // Begins the next page: its page comment, the page number Pagesetup counts
  // on from, Pagesetup, and the first string. The text goes through the
  // stream; the loop gets fresh room after it.
  [[gnu::noinline]] char* begin_page(char* to, state& st) {
    out_.commit(to);
    write_page_beginning(++pages_begun_);
    st.page_open = true;
    return out_.claim(chunk_room);
  }

  // Bytes already as the output takes them, through the stream.
  void write(std::string_view bytes) { out_.write_plain(bytes); }

  // "%%Page: n n", "n-1 /cpage exch def Pagesetup", "(".
  void write_page_beginning(uint64_t page) {
    out_.write_plain("%%Page: ");
    out_.write_uint(page);
    out_.put(' ');
    out_.write_uint(page);
    out_.write_line_end();
    out_.write_uint(page - 1);
    out_.write_plain(" /cpage exch def Pagesetup");
    out_.write_line_end();
    out_.put('(');
  }

  // Puts the line-end text of the `line`-th line of the page, making the texts
  // down to it on first use.
  char* put_line_end_text(char* to, uint64_t line) {
    if (line_end_texts_.size() < line) make_line_end_texts(line);
    const line_end_text& text = line_end_texts_[line - 1];
    std::memcpy(to, text.bytes, sizeof text.bytes);
    return to + text.size;
  }

  [[gnu::noinline]] void make_line_end_texts(uint64_t line) {
    while (line_end_texts_.size() < line) {
      layout_.line_end();
      std::string text(show_line_end.view());
      text += std::to_string(left_margin_);
      text += ' ';
      text += format_fixed2(layout_.current_y());
      text += moveto_end.view();
      line_end_text& made = line_end_texts_.emplace_back();
      made.size = text.size();
      std::memcpy(made.bytes, text.data(), text.size());
    }
  }

  text_output& out_;
  const uint16_t left_margin_;
  const bool kill_formfeeds_;
  const bool quick_mode_;
  const std::string& blank_;
  const size_t tab_width_;
  std::array<uint16_t, 256> tab_blanks_at_;  // a tab's blanks by column, for short lines
  page_lines pages_;
  page_breaker layout_;               // steps down the first page as line texts are made
  std::vector<line_end_text> line_end_texts_;  // by line of the page, made so far
  unsigned char_count_ = 1;
  uint64_t hpos_ = 0;    // printed columns since the line began
  int previous_ = -1;    // the byte before the current block; none at the start
  bool page_open_ = false;     // a page has begun and not yet ended
  uint64_t pages_begun_ = 0;   // the number of the last page begun
};

}  // namespace

std::string make_blank(const print_options& options) {
  return std::string(options.tab_width, ' ');
}

void send_ps_body(text_input& in, text_output& out, const print_options& options,
                  const page_frame& frame, const std::string& blank) {
  body_writer writer(out, options, frame, blank);
  writer.open();
  for (std::string_view block = in.next_block(); !block.empty(); block = in.next_block()) {
    writer.write_block(block);
  }
  writer.close();
}
