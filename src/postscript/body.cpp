// Body text stream.
//
// The source arrives in blocks. Runs of bytes that need no handling are copied
// into the output sixteen at a time while they are scanned; the few bytes that
// do (tab, line end, form feed and the three escaped ones) are taken one by one.
// The texts that end a line differ only by the line's place on the page, so
// each is formatted once per file and copied from then on.
#include "postscript/body.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/byte_scan.h"
#include "platform/text_stream.h"
#include "postscript/geometry.h"
#include "postscript/page_lines.h"

namespace {

// A string is closed once it holds this many units (a byte written as itself
// counts one, an escaped byte two; tab blanks count nothing).
constexpr unsigned split_units = 100;

// The bytes the body must look at; every other byte is copied as it is.
using special_bytes = byte_set<'\t', '\n', '\r', '\f', '(', ')', '\\'>;

constexpr output_text opening("0 /cpage exch def /str 6 string def Pagesetup\n(");
constexpr output_text show_line_end(") show\n");
constexpr output_text new_page("showpage Pagesetup\n(");
constexpr output_text form_feed_page(") show\nshowpage Pagesetup\n(");
constexpr output_text split_string(") show\n(");
constexpr output_text closing(") show showpage Pagesetup\n");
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

// The widest piece written in one step: a run of plain bytes up to a split
// (with the scan's overshoot), tab blanks or a fixed text.
constexpr size_t widest_piece = split_units + scan_width;

class body_writer {
 public:
  body_writer(text_output& out, const print_options& options, const std::string& blank)
      : out_(out),
        kill_formfeeds_(options.kill_formfeeds),
        blank_(blank),
        tab_width_(options.tab_width),
        pages_(page_frame{left_margin, top, bottom}, options.fontsize),
        layout_(page_frame{left_margin, top, bottom}, options.fontsize) {}

  void write_block(std::string_view block) {
    const char* p = block.data();
    const char* const end = p + block.size();
    while (p < end) {
      p = copy_plain(p, end);
      if (p == end) break;
      handle_special(*p, p == block.data() ? previous_ : static_cast<unsigned char>(p[-1]));
      ++p;
    }
    if (!block.empty()) previous_ = static_cast<unsigned char>(block.back());
  }

 private:
  // Copies the bytes from p on that need no handling, up to the next special
  // byte or `end`, closing strings as they fill. Gives the first byte not copied.
  const char* copy_plain(const char* p, const char* end) {
    for (;;) {
      const size_t room = split_units - char_count_;
      char* const to = out_.claim(widest_piece);
      const size_t n = plain_run(p, std::min<size_t>(room, end - p), end - p, to);
      out_.commit(to + n);
      char_count_ += static_cast<unsigned>(n);
      hpos_ += n;
      p += n;
      if (char_count_ < split_units) return p;
      split_string_now();
      if (p == end || special_bytes::contains(*p)) return p;
    }
  }

  // Copies bytes from p to `to` until a special byte or `limit` bytes, with
  // `available` bytes readable from p; gives the number copied. Writes up to
  // scan_width - 1 bytes more than it copies. (A plain function of its
  // arguments, so that the bytes it stores cannot be taken to change the
  // writer's state.)
  static size_t plain_run(const char* p, size_t limit, size_t available, char* to) {
    size_t n = 0;
    while (n < limit) {
      if (available - n >= scan_width) {
        // Sixteen bytes copied whole; only those before a special byte count.
        std::memcpy(to + n, p + n, scan_width);
        if (const uint32_t special = special_bytes::mask(p + n); special != 0) {
          return std::min<size_t>(n + std::countr_zero(special), limit);
        }
        n += scan_width;
      } else {
        if (special_bytes::contains(p[n])) break;
        to[n] = p[n];
        ++n;
      }
    }
    return std::min(n, limit);
  }

  void split_string_now() {
    char_count_ = 0;
    write(split_string.view());
  }

  void handle_special(char c, int previous) {
    switch (c) {
      case '\t': {
        size_t spaces = tab_width_ - hpos_ % tab_width_;
        write(std::string_view(blank_).substr(tab_width_ - spaces));
        hpos_ += spaces;
        break;
      }
      case '\n':
      case '\r':
        if (pages_.line_end()) {
          write(show_line_end.view());
          write(new_page.view());
        } else {
          write_line_end_text(pages_.line());
        }
        char_count_ = 1;
        hpos_ = 0;
        break;
      case '\f':
        if (kill_formfeeds_) break;
        if (pages_.form_feed(previous)) {
          write(form_feed_page.view());
          char_count_ = 1;
        }
        break;
      default: {  // "(", ")" or a backslash
        char* to = out_.claim(2);
        to[0] = '\\';
        to[1] = c;
        out_.commit(to + 2);
        char_count_ += 2;
        hpos_ += 1;
        if (char_count_ >= split_units) split_string_now();
        break;
      }
    }
  }

  // Bytes already as the output takes them.
  void write(std::string_view bytes) {
    char* to = out_.claim(bytes.size());
    std::memcpy(to, bytes.data(), bytes.size());
    out_.commit(to + bytes.size());
  }

  // Writes the line-end text of the `line`-th line of the page, making the
  // texts down to it on first use.
  void write_line_end_text(uint64_t line) {
    while (line_end_texts_.size() < line) {
      layout_.line_end();
      std::string text(show_line_end.view());
      text += std::to_string(left_margin);
      text += ' ';
      text += format_fixed2(layout_.current_y());
      text += moveto_end.view();
      line_end_text& made = line_end_texts_.emplace_back();
      made.size = text.size();
      std::memcpy(made.bytes, text.data(), text.size());
    }
    const line_end_text& text = line_end_texts_[line - 1];
    char* to = out_.claim(sizeof text.bytes);
    std::memcpy(to, text.bytes, sizeof text.bytes);
    out_.commit(to + text.size);
  }

  text_output& out_;
  const bool kill_formfeeds_;
  const std::string& blank_;
  const size_t tab_width_;
  page_lines pages_;
  page_breaker layout_;               // steps down the first page as line texts are made
  std::vector<line_end_text> line_end_texts_;  // by line of the page, made so far
  unsigned char_count_ = 1;
  uint64_t hpos_ = 0;    // printed columns since the line began
  int previous_ = -1;    // the byte before the current block; none at the start
};

}  // namespace

std::string make_blank(const print_options& options) {
  return std::string(options.tab_width, ' ');
}

void send_ps_body(text_input& in, text_output& out, const print_options& options,
                  const std::string& blank) {
  out.write_plain(opening.view());
  body_writer writer(out, options, blank);
  for (std::string_view block = in.next_block(); !block.empty(); block = in.next_block()) {
    writer.write_block(block);
  }
  out.write_plain(closing.view());
  out.put(end_of_job);
}
