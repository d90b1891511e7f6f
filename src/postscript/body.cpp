// Body text stream.
#include "postscript/body.h"

#include <array>
#include <string_view>

#include "platform/text_stream.h"
#include "postscript/geometry.h"
#include "postscript/ps_text.h"

namespace {

// A string is closed once it holds this many units (a byte written as itself
// counts one, an escaped byte two; tab blanks count nothing).
constexpr unsigned split_units = 100;

// What the body must look at; every other byte is copied as it is.
enum byte_kind : uint8_t { plain, tab, line_end, form_feed, escaped };

constexpr std::array<byte_kind, 256> make_kinds() {
  std::array<byte_kind, 256> kinds{};
  kinds['\t'] = tab;
  kinds['\n'] = line_end;
  kinds['\r'] = line_end;
  kinds['\f'] = form_feed;
  kinds['('] = escaped;
  kinds[')'] = escaped;
  kinds['\\'] = escaped;
  return kinds;
}
constexpr std::array<byte_kind, 256> kind_of = make_kinds();

class body_writer {
 public:
  body_writer(text_output& out, const print_options& options, const std::string& blank)
      : out_(out),
        options_(options),
        blank_(blank),
        tab_width_(options.tab_width),
        pages_(page_frame{left_margin, top, bottom}, options.fontsize) {}

  void write_block(std::string_view block) {
    const char* p = block.data();
    const char* const end = p + block.size();
    while (p < end) {
      const char* run = p;
      while (p < end && kind_of[static_cast<unsigned char>(*p)] == plain) ++p;
      if (p != run) write_plain_run(std::string_view(run, p - run));
      if (p == end) break;
      handle_special(*p, p == block.data() ? previous_ : static_cast<unsigned char>(p[-1]));
      ++p;
    }
    if (!block.empty()) previous_ = static_cast<unsigned char>(block.back());
  }

 private:
  void write_plain_run(std::string_view run) {
    hpos_ += run.size();
    while (!run.empty()) {
      size_t take = std::min<size_t>(run.size(), split_units - char_count_);
      out_.write_plain(run.substr(0, take));
      char_count_ += static_cast<unsigned>(take);
      run.remove_prefix(take);
      split_if_full();
    }
  }

  void split_if_full() {
    if (char_count_ >= split_units) {
      char_count_ = 0;
      out_.write(") show\n(");
    }
  }

  void handle_special(char c, int previous) {
    switch (kind_of[static_cast<unsigned char>(c)]) {
      case tab: {
        size_t spaces = tab_width_ - hpos_ % tab_width_;
        out_.write_plain(std::string_view(blank_).substr(tab_width_ - spaces));
        hpos_ += spaces;
        break;
      }
      case line_end:
        out_.write(") show\n");
        if (pages_.line_end()) {
          out_.write("showpage Pagesetup\n(");
        } else {
          out_.write_uint(left_margin);
          out_.put(' ');
          out_.write_fixed2(pages_.current_y());
          out_.write(" moveto\n(");
        }
        char_count_ = 1;
        hpos_ = 0;
        break;
      case form_feed:
        if (options_.kill_formfeeds) break;
        if (pages_.form_feed(previous)) {
          out_.write(") show\nshowpage Pagesetup\n(");
          char_count_ = 1;
        }
        break;
      case escaped: {
        char pair[2] = {'\\', c};
        out_.write_plain(std::string_view(pair, 2));
        char_count_ += 2;
        hpos_ += 1;
        split_if_full();
        break;
      }
      case plain:
        break;
    }
  }

  text_output& out_;
  const print_options& options_;
  const std::string& blank_;
  const size_t tab_width_;
  page_breaker pages_;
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
  out.write("0 /cpage exch def /str 6 string def Pagesetup\n(");
  body_writer writer(out, options, blank);
  for (std::string_view block = in.next_block(); !block.empty(); block = in.next_block()) {
    writer.write_block(block);
  }
  out.write(") show showpage Pagesetup\n");
  out.put(end_of_job);
}
